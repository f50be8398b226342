#include "xll/registration.h"

#include <windows.h>

#include <array>
#include <deque>
#include <string>
#include <utility>

#include "xll/host.h"
#include "xll/xloper.h"

namespace quorvel::xll {

namespace {

constexpr double macro_function = 1;
// A command never shows in the Function Wizard: the name is registered as
// one to be cleared.
constexpr double macro_command = 2;

// The register ids of this add-in's functions, 0 when not registered. Open
// and close run on Excel's main thread; the lock keeps them apart anyway.
SRWLOCK registration_lock = SRWLOCK_INIT;
std::array<double, 3> register_ids{};

struct Locked {
  Locked() { AcquireSRWLockExclusive(&registration_lock); }
  ~Locked() { ReleaseSRWLockExclusive(&registration_lock); }
};

// The core's UTF-16 text as Windows' (wchar_t is 16 bits there).
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring name_of(const FunctionInfo& info) { return wide(info.help.name); }

// The argument names as Excel takes them: separated by commas.
std::wstring argument_names(const worksheet::FunctionHelp& help) {
  std::wstring names;
  for (const worksheet::ArgumentHelp& argument : help.arguments) {
    if (!names.empty()) names += L',';
    names += wide(argument.name);
  }
  return names;
}

// xlfRegister with the add-in's path and `info`, as a worksheet function
// with its help, or as a hidden command; the register id, or 0.
double register_one(XLOPER12* path, const FunctionInfo& info, double macro_type) {
  // A deque: its texts never move once made.
  std::deque<Text> texts;
  for (const std::wstring& text : {std::wstring(info.export_name), std::wstring(info.type_text), name_of(info),
                                   argument_names(info.help)})
    texts.emplace_back(text);
  if (macro_type == macro_function) {
    // Category, shortcut, help topic, the function's help, each argument's;
    // then an empty one, as the Function Wizard may cut the last help short.
    for (const std::wstring& text : {std::wstring(category), std::wstring(), std::wstring(), wide(info.help.help)})
      texts.emplace_back(text);
    for (const worksheet::ArgumentHelp& argument : info.help.arguments) texts.emplace_back(wide(argument.help));
    texts.emplace_back(std::wstring_view());
  }
  XLOPER12 type = number(macro_type);
  std::vector<XLOPER12*> arguments{path};
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i == 4) arguments.push_back(&type);  // after the argument names
    arguments.push_back(texts[i].get());
  }
  if (texts.size() == 4) arguments.push_back(&type);
  HostValue id;
  if (id.call(xlfRegister, std::move(arguments)) != xlretSuccess) return 0;
  return type_of(id.get()) == xltypeNum ? id.get().val.num : 0;
}

void unregister_id(double id) {
  XLOPER12 value = number(id);
  excel_call(xlfUnregister, nullptr, {&value});
}

// Removes function `index`: its registration, then its name, which Excel
// keeps otherwise (re-registered as a hidden command, the name cleared, that
// registration removed too).
void remove(XLOPER12* path, size_t index) {
  unregister_id(register_ids[index]);
  register_ids[index] = 0;
  const FunctionInfo& info = functions()[index];
  const double hidden = register_one(path, info, macro_command);
  Text name(name_of(info));
  excel_call(xlfSetName, nullptr, {name.get()});
  if (hidden != 0) unregister_id(hidden);
}

void remove_registered(XLOPER12* path) {
  for (size_t i = 0; i < register_ids.size(); ++i)
    if (register_ids[i] != 0) remove(path, i);
}

}  // namespace

const std::vector<FunctionInfo>& functions() {
  static const std::vector<FunctionInfo> table = {
      {L"xll_quorvel", L"QUUUU$", worksheet::function_help[0]},
      {L"xll_blended", L"QUU$", worksheet::function_help[1]},
      {L"xll_distance", L"QUU$", worksheet::function_help[2]},
  };
  return table;
}

bool register_functions() noexcept {
  try {
    Locked locked;
    HostValue path;
    if (path.call(xlGetName, {}) != xlretSuccess || type_of(path.get()) != xltypeStr) return false;
    remove_registered(path.pointer());
    bool all = true;
    for (size_t i = 0; i < register_ids.size(); ++i) {
      register_ids[i] = register_one(path.pointer(), functions()[i], macro_function);
      all = all && register_ids[i] != 0;
    }
    return all;
  } catch (...) {
    return false;
  }
}

void unregister_functions() noexcept {
  try {
    Locked locked;
    HostValue path;
    if (path.call(xlGetName, {}) != xlretSuccess || type_of(path.get()) != xltypeStr) {
      // Without the path the names cannot be cleared; the registrations go.
      for (double& id : register_ids) {
        if (id != 0) unregister_id(id);
        id = 0;
      }
      return;
    }
    remove_registered(path.pointer());
  } catch (...) {
  }
}

}  // namespace quorvel::xll
