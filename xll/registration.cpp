#include "xll/registration.h"

#include <windows.h>

#include <array>
#include <deque>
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

// xlfRegister with the add-in's path and `info`, as a worksheet function
// with its help, or as a hidden command; the register id, or 0.
double register_one(XLOPER12* path, const FunctionInfo& info, double macro_type) {
  // A deque: its texts never move once made.
  std::deque<Text> texts;
  for (std::wstring_view text : {info.export_name, info.type_text, info.name, info.argument_names})
    texts.emplace_back(text);
  if (macro_type == macro_function) {
    // Category, shortcut, help topic, the function's help, each argument's;
    // then an empty one, as the Function Wizard may cut the last help short.
    for (std::wstring_view text : {category, std::wstring_view(), std::wstring_view(), info.help})
      texts.emplace_back(text);
    for (std::wstring_view text : info.argument_help) texts.emplace_back(text);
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
  Text name(info.name);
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
      {L"xll_quorvel", L"QUUUU$", L"Quorvel", L"xyRangeArray,condRangeVector,order,ratio",
       L"The convex hull of the selected points as a closed polygon (x, y rows, the last repeating the first), "
       L"smoothed and scaled on request.",
       {L"Required: the points, x in the first column and y in the second, one point per row. A one-column "
        L"range takes y from the column to its right.",
        L"Optional: one selection flag per point row in its first column; TRUE or a non-zero number selects "
        L"the row. Omitted: every row is selected.",
        L"Optional: the number of points the blended curve inserts into each hull edge. Omitted or 0: no "
        L"smoothing.",
        L"Optional: the scaling ratio about the mean of the vertices (1 keeps the size, 0.5 halves it). "
        L"Omitted: no scaling."}},
      {L"xll_blended", L"QUU$", L"Blended", L"PolyxyRangeArray,order",
       L"A closed curve through every vertex of a closed polygon: each edge gets order further points on the "
       L"cubic Lagrange interpolant of four consecutive vertices.",
       {L"Required: the closed polygon, x and y rows whose last row repeats the first, as Quorvel returns it.",
        L"Required: the number of points inserted into each edge (0 gives the polygon's own vertices)."}},
      {L"xll_distance", L"QUU$", L"distance", L"PolyxyRangeArray,ratio",
       L"A closed polygon scaled by ratio about the arithmetic mean of its vertices (the closing row not "
       L"counted).",
       {L"Required: the closed polygon, x and y rows whose last row repeats the first, as Quorvel returns it.",
        L"Required: the scaling ratio (1 keeps the polygon, 0.5 halves it, 0 puts every row on the mean)."}},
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
