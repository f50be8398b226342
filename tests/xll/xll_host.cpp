/*
 * Plays Excel's side of the XLL interface inside the test process. Host::open loads the XLL and
 * runs its xlAutoOpen; the add-in's callbacks arrive at the exported MdCallBack12, which passes
 * them to the one Host, and xlfRegister fills the registrations. Host::call then looks a function
 * up by name, calls its export with XLOPER12 pointers and copies the result out. Meanwhile the
 * function may read cells through xlCoerce and return them through xlFree, with handed_ tracking
 * what is still out. lock_ guards the registrations, names, counts and handed_, but not the
 * sheets, which must be filled before concurrent calls begin.
 */
#include "tests/xll/xll_host.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <ostream>
#include <stdexcept>

namespace quorvel::test::xll {

using namespace quorvel::xll;

namespace {

std::atomic<Host*> the_host{nullptr};

constexpr size_t longest_registered_text = 255;

// Excel's counted text: the length in the first character, then the text, with no terminator. "ab"
// becomes 2, 'a', 'b'.
std::unique_ptr<wchar_t[]> counted_copy(std::wstring_view text) {
  auto copy = std::make_unique<wchar_t[]>(text.size() + 1);
  copy[0] = static_cast<wchar_t>(text.size());
  std::copy(text.begin(), text.end(), copy.get() + 1);
  return copy;
}

std::wstring text_of(const XLOPER12& value) {
  if (type_of(value) != xltypeStr || !value.val.str) return {};
  return std::wstring(value.val.str + 1, static_cast<uint16_t>(value.val.str[0]));
}

// A number, text, boolean, error, blank or missing value as an XLOPER12;
// text is copied into `texts`, which must outlive it.
XLOPER12 single_value(const Value& value, std::vector<std::unique_ptr<wchar_t[]>>& texts) {
  XLOPER12 v{};
  v.xltype = value.type;
  switch (value.type) {
    case xltypeNum: v.val.num = value.number; break;
    case xltypeStr:
      // The pointer stays valid when `texts` grows, since only the unique_ptrs move, not the
      // characters they own.
      texts.push_back(counted_copy(value.text));
      v.val.str = texts.back().get();
      break;
    case xltypeBool: v.val.xbool = value.boolean; break;
    case xltypeErr: v.val.err = value.error; break;
    case xltypeNil:
    case xltypeMissing: break;
    default: throw std::invalid_argument("not a single value");
  }
  return v;
}

XLOPER12 error_value(int code) {
  XLOPER12 value{};
  value.xltype = xltypeErr;
  value.val.err = code;
  return value;
}

XLOPER12 boolean_value(bool on) {
  XLOPER12 value{};
  value.xltype = xltypeBool;
  value.val.xbool = on;
  return value;
}

// Copies text and elements deeply, so the result stays usable after the add-in frees its own
// value.
Value copy_of(const XLOPER12& value) {
  switch (type_of(value)) {
    case xltypeNum: return Value::num(value.val.num);
    case xltypeStr: return Value::str(text_of(value));
    case xltypeBool: return Value::boolean_value(value.val.xbool != 0);
    case xltypeErr: return Value::err(value.val.err);
    case xltypeMissing: return Value::missing();
    case xltypeMulti: {
      std::vector<Value> elements;
      const int32_t rows = value.val.array.rows, columns = value.val.array.columns;
      for (int64_t i = 0; i < int64_t{rows} * columns; ++i) elements.push_back(copy_of(value.val.array.lparray[i]));
      return Value::array(rows, columns, std::move(elements));
    }
    case xltypeNil: return Value::nil();
    default: {
      Value other;
      other.type = type_of(value);
      return other;
    }
  }
}

// The argument letters of a type text, or nothing when Excel would refuse it:
// the documented letters (B, J, Q, U; K% and C%), then the suffixes $, ! and
// # (not # with $).
std::optional<std::vector<wchar_t>> type_letters(std::wstring_view text) {
  // The first letter is the result's, the rest the arguments': "QUU$" gives Q, U, U, a function of
  // two arguments.
  std::vector<wchar_t> letters;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const wchar_t letter = text[i];
    if (letter == L'$' || letter == L'!' || letter == L'#') break;
    if (letter == L'B' || letter == L'J' || letter == L'Q' || letter == L'U') {
      letters.push_back(letter);
    } else if ((letter == L'K' || letter == L'C') && i + 1 < text.size() && text[i + 1] == L'%') {
      // K% and C% take two characters and count as one letter; K or C alone is refused.
      letters.push_back(letter);
      ++i;
    } else {
      return std::nullopt;
    }
  }
  bool thread_safe = false, macro_sheet = false;
  // From the first suffix on, only suffixes may follow: "Q$U" is refused.
  for (; i < text.size(); ++i) {
    if (text[i] == L'$') thread_safe = true;
    else if (text[i] == L'#') macro_sheet = true;
    else if (text[i] != L'!') return std::nullopt;
  }
  if (letters.empty() || (thread_safe && macro_sheet)) return std::nullopt;
  return letters;
}

std::string narrow(std::wstring_view text) {
  std::string result;
  for (wchar_t c : text) result.push_back(c < 128 ? static_cast<char>(c) : '?');
  return result;
}

bool same_path(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
}

int64_t ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

}  // namespace

// The Excel SDK's Excel12 code looks this export up by name in the process's executable, so its
// name and signature must stay as they are. With no Host constructed the add-in is told that the
// callback failed.
extern "C" __declspec(dllexport) int __stdcall MdCallBack12(int function, int count, XLOPER12** arguments,
                                                            XLOPER12* result) {
  Host* host = the_host.load();
  return host ? host->callback(function, count, arguments, result) : xlretFailed;
}

// ---- values ----

Value Value::num(double v) {
  Value value;
  value.type = xltypeNum;
  value.number = v;
  return value;
}
Value Value::str(std::wstring_view v) {
  Value value;
  value.type = xltypeStr;
  value.text = v;
  return value;
}
Value Value::boolean_value(bool v) {
  Value value;
  value.type = xltypeBool;
  value.boolean = v;
  return value;
}
Value Value::err(int code) {
  Value value;
  value.type = xltypeErr;
  value.error = code;
  return value;
}
// A default Value is Nil, so the other factories set only the type and the fields it uses.
Value Value::nil() { return Value(); }
Value Value::missing() {
  Value value;
  value.type = xltypeMissing;
  return value;
}
Value Value::array(int32_t rows, int32_t columns, std::vector<Value> elements) {
  // The readers index elements by row and column without checking, so the count must match here: 2
  // rows of 3 columns need 6.
  if (static_cast<int64_t>(elements.size()) != int64_t{rows} * columns) throw std::invalid_argument("array shape");
  Value value;
  value.type = xltypeMulti;
  value.rows = rows;
  value.columns = columns;
  value.elements = std::move(elements);
  return value;
}

// One element that is not a number, a blank included, voids the whole result. A two-column array
// of no rows gives an empty list, not nullopt.
std::optional<std::vector<std::pair<double, double>>> Value::number_rows() const {
  if (type != xltypeMulti || columns != 2) return std::nullopt;
  std::vector<std::pair<double, double>> result;
  for (int32_t r = 0; r < rows; ++r) {
    const Value& x = elements[static_cast<size_t>(r) * 2];
    const Value& y = elements[static_cast<size_t>(r) * 2 + 1];
    if (x.type != xltypeNum || y.type != xltypeNum) return std::nullopt;
    result.emplace_back(x.number, y.number);
  }
  return result;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.type) {
    case xltypeNum: return out << value.number;
    case xltypeStr: return out << '"' << narrow(value.text) << '"';
    case xltypeBool: return out << (value.boolean ? "TRUE" : "FALSE");
    case xltypeErr: return out << "#ERR" << value.error;
    case xltypeNil: return out << "Nil";
    case xltypeMissing: return out << "Missing";
    case xltypeMulti: {
      out << '{';
      for (int32_t r = 0; r < value.rows; ++r) {
        if (r) out << "; ";
        for (int32_t c = 0; c < value.columns; ++c)
          out << (c ? ", " : "") << value.elements[static_cast<size_t>(r) * value.columns + c];
      }
      return out << '}';
    }
    default: return out << "type 0x" << std::hex << value.type << std::dec;
  }
}

// ---- the sheet ----

void Sheet::set(int32_t row, int32_t column, const Value& value) {
  // Rows and columns count from 0, and each column grows only as far as the lowest row written,
  // the gap filled with blanks.
  if (columns_.size() <= static_cast<size_t>(column)) columns_.resize(static_cast<size_t>(column) + 1);
  auto& cells = columns_[static_cast<size_t>(column)];
  if (cells.size() <= static_cast<size_t>(row)) cells.resize(static_cast<size_t>(row) + 1, blank_);
  if (value.type == xltypeMissing) throw std::invalid_argument("a cell holds a number, text, a boolean, an error or nothing");
  // `texts_` keeps the characters the cell points to; the text of an overwritten cell stays there
  // too.
  cells[static_cast<size_t>(row)] = single_value(value, texts_);
}

void Sheet::set_numbers(int32_t row, int32_t column, const std::vector<double>& numbers) {
  if (columns_.size() <= static_cast<size_t>(column)) columns_.resize(static_cast<size_t>(column) + 1);
  auto& cells = columns_[static_cast<size_t>(column)];
  const size_t end = static_cast<size_t>(row) + numbers.size();
  if (cells.size() < end) cells.resize(end, blank_);
  for (size_t i = 0; i < numbers.size(); ++i) {
    XLOPER12& cell = cells[static_cast<size_t>(row) + i];
    cell = XLOPER12{};
    cell.xltype = xltypeNum;
    cell.val.num = numbers[i];
  }
}

// A cell beyond what was written reads as blank, without being stored. The reference is into the
// sheet's own storage, so a later set may invalidate it.
const XLOPER12& Sheet::at(int32_t row, int32_t column) const {
  if (static_cast<size_t>(column) >= columns_.size()) return blank_;
  const auto& cells = columns_[static_cast<size_t>(column)];
  return static_cast<size_t>(row) < cells.size() ? cells[static_cast<size_t>(row)] : blank_;
}

// ---- arguments ----

XLREF12 parse_a1(std::string_view a1) {
  auto corner = [](std::string_view text, bool last) {
    int32_t column = 0, row = 0;
    size_t i = 0;
    // Base 26 with A as 1: "AA" is 1 * 26 + 1 = 27, returned as index 26. "B5" gives row 4, column
    // 1.
    for (; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i)
      column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    for (; i < text.size(); ++i) row = row * 10 + (text[i] - '0');
    // A column alone spans the sheet's rows.
    if (row == 0) row = last ? sheet_rows : 1;
    return std::pair{row - 1, column - 1};
  };
  const size_t colon = a1.find(':');
  const auto first = corner(a1.substr(0, colon), false);
  const auto last = colon == std::string_view::npos ? first : corner(a1.substr(colon + 1), true);
  // The corners are not put in order: "B5:A1" makes an inverted area, which coerce answers with
  // xlretFailed.
  return XLREF12{first.first, last.first, first.second, last.second};
}

// The value lives on the heap, so its address survives when the Argument is moved into a list.
Argument::Argument(const Value& value) : value_(std::make_unique<XLOPER12>()) {
  if (value.type != xltypeMulti) {
    *value_ = single_value(value, texts_);
    return;
  }
  auto elements = std::make_unique<XLOPER12[]>(value.elements.size());
  for (size_t i = 0; i < value.elements.size(); ++i) elements[i] = single_value(value.elements[i], texts_);
  value_->xltype = xltypeMulti;
  value_->val.array = {elements.get(), value.rows, value.columns};
  // Moving the unique_ptr leaves the array where it is, so the pointer stored above still holds.
  elements_.push_back(std::move(elements));
}

Argument Argument::reference(std::string_view a1) {
  Argument argument;
  argument.value_ = std::make_unique<XLOPER12>();
  // This form names no sheet; coerce reads it from the caller's.
  argument.value_->xltype = xltypeSRef;
  argument.value_->val.sref.count = 1;
  argument.value_->val.sref.ref = parse_a1(a1);
  return argument;
}

Argument Argument::reference_on(DWORD_PTR sheet, std::string_view a1) { return areas_on(sheet, {a1}); }

Argument Argument::areas_on(DWORD_PTR sheet, const std::vector<std::string_view>& a1s) {
  Argument argument;
  // XLMREF12 declares room for one area, so the buffer is sized for its header plus all of them.
  // The value below points into it, and the Argument owns both.
  argument.areas_ = std::make_unique<unsigned char[]>(offsetof(XLMREF12, reftbl) + sizeof(XLREF12) * a1s.size());
  auto* table = reinterpret_cast<XLMREF12*>(argument.areas_.get());
  table->count = static_cast<WORD>(a1s.size());
  for (size_t i = 0; i < a1s.size(); ++i) table->reftbl[i] = parse_a1(a1s[i]);
  argument.value_ = std::make_unique<XLOPER12>();
  argument.value_->xltype = xltypeRef;
  argument.value_->val.mref.lpmref = table;
  argument.value_->val.mref.idSheet = sheet;
  return argument;
}

// ---- the host ----

Host::Host() {
  Host* none = nullptr;
  // A second Host throws and leaves the first in place: the destructor of an object whose
  // constructor threw does not run.
  if (!the_host.compare_exchange_strong(none, this)) throw std::logic_error("one host per process");
}

Host::~Host() {
  // xlAutoClose may call back into the host, so the_host is cleared only afterwards.
  if (module_) close();
  the_host.store(nullptr);
}

Host* Host::current() { return the_host.load(); }

double Host::ticks_per_second() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return frequency;
}

bool Host::open(const std::wstring& path) {
  module_ = LoadLibraryW(path.c_str());
  if (!module_) return false;
  // Set before xlAutoOpen, which may call back to ask for this path and to register; a
  // registration naming another module is refused.
  path_ = path;
  auto auto_open = reinterpret_cast<int(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module_, "xlAutoOpen")));
  return auto_open && auto_open() == 1;
}

void Host::close() {
  if (!module_) return;
  auto auto_close =
      reinterpret_cast<int(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module_, "xlAutoClose")));
  if (auto_close) auto_close();
  FreeLibrary(module_);
  module_ = nullptr;
}

std::vector<Registration> Host::registrations() const {
  std::lock_guard locked(lock_);
  return registrations_;
}

std::set<std::wstring> Host::names() const {
  std::lock_guard locked(lock_);
  return names_;
}

size_t Host::values_not_freed() const {
  std::lock_guard locked(lock_);
  // Blocks given out by hand_text and coerce and not yet returned through xlFree; an array counts
  // as one, whatever texts it holds.
  return handed_.size();
}

int Host::callbacks(int function) const {
  std::lock_guard locked(lock_);
  const auto found = calls_.find(function);
  return found == calls_.end() ? 0 : found->second;
}

void Host::reset_counts() {
  std::lock_guard locked(lock_);
  calls_.clear();
  coerce_ticks_ = 0;
}

// The caller must hold lock_, and use the pointer only while holding it, since registering may
// move the list. Commands and hidden functions, macro types 2 and 0, are not found.
const Registration* Host::registered(std::wstring_view name) const {
  for (const Registration& r : registrations_)
    if (r.name == name && r.macro_type == 1) return &r;
  return nullptr;
}

Value Host::call(std::wstring_view name, std::vector<Argument> arguments) {
  // A copy, so that lock_ is free during the call: the function may call back into the host, which
  // takes it, and other threads may be calling at once.
  Registration registration;
  {
    std::lock_guard locked(lock_);
    const Registration* found = registered(name);
    if (!found) throw std::invalid_argument("no function of that name is registered");
    registration = *found;
  }
  const auto letters = type_letters(registration.type_text);
  // Less one for the result's letter: "QUUUU$" has five letters, so four arguments. The letters
  // are there to read, as register_function refuses a text that type_letters rejects.
  const size_t count = letters->size() - 1;
  if (arguments.size() > count) throw std::invalid_argument("too many arguments");
  while (arguments.size() < count) arguments.emplace_back(Value::missing());
  std::vector<XLOPER12*> pointers;
  for (Argument& argument : arguments) pointers.push_back(argument.get());
  void* procedure = reinterpret_cast<void*>(GetProcAddress(module_, narrow(registration.procedure).c_str()));
  XLOPER12* result = nullptr;
  using P = XLOPER12*;
  // The cast must have the exact parameter count, since under __stdcall on 32-bit Windows the
  // callee removes the arguments from the stack.
  switch (count) {
    case 1: result = reinterpret_cast<P(__stdcall*)(P)>(procedure)(pointers[0]); break;
    case 2: result = reinterpret_cast<P(__stdcall*)(P, P)>(procedure)(pointers[0], pointers[1]); break;
    case 3: result = reinterpret_cast<P(__stdcall*)(P, P, P)>(procedure)(pointers[0], pointers[1], pointers[2]); break;
    case 4:
      result = reinterpret_cast<P(__stdcall*)(P, P, P, P)>(procedure)(pointers[0], pointers[1], pointers[2],
                                                                      pointers[3]);
      break;
    default: throw std::invalid_argument("the host calls functions of 1 to 4 arguments");
  }
  // A null result shows #NUM!.
  if (!result) return Value::err(xlerrNum);
  // Copied before the add-in gets its value back: with xlbitDLLFree set the memory is the
  // add-in's, to be released by xlAutoFree12.
  Value copied = copy_of(*result);
  if (result->xltype & xlbitDLLFree) {
    auto auto_free = reinterpret_cast<void(__stdcall*)(XLOPER12*)>(
        reinterpret_cast<void*>(GetProcAddress(module_, "xlAutoFree12")));
    if (auto_free) auto_free(result);
  }
  return copied;
}

// Reaches an export of one argument without needing a registration; null results and xlbitDLLFree
// are handled as in call.
Value Host::call_export(const char* procedure, Argument argument) {
  auto function = reinterpret_cast<XLOPER12*(__stdcall*)(XLOPER12*)>(
      reinterpret_cast<void*>(GetProcAddress(module_, procedure)));
  if (!function) throw std::invalid_argument("no such export");
  XLOPER12* result = function(argument.get());
  if (!result) return Value::err(xlerrNum);
  Value copied = copy_of(*result);
  if (result->xltype & xlbitDLLFree) {
    auto auto_free = reinterpret_cast<void(__stdcall*)(XLOPER12*)>(
        reinterpret_cast<void*>(GetProcAddress(module_, "xlAutoFree12")));
    if (auto_free) auto_free(result);
  }
  return copied;
}

int Host::callback(int function, int count, XLOPER12** arguments, XLOPER12* result) {
  {
    // Counts refused calls too, and lets go of lock_ before the handlers, which take it
    // themselves.
    std::lock_guard locked(lock_);
    ++calls_[function];
  }
  // Checked once here, so that the handlers may dereference each argument up to count.
  if (count < 0 || (count > 0 && !arguments)) return xlretInvCount;
  for (int i = 0; i < count; ++i)
    if (!arguments[i]) return xlretInvXloper;
  switch (function) {
    case xlGetName: hand_text(path_, result); return xlretSuccess;
    case xlfRegister: return register_function(count, arguments, result);
    case xlfUnregister: return unregister_function(count, arguments, result);
    case xlfSetName: return set_name(count, arguments, result);
    case xlCoerce: return coerce(count, arguments, result);
    case xlFree: return free_values(count, arguments);
    default: return xlretInvXlfn;
  }
}

void Host::hand_text(std::wstring_view text, XLOPER12* result) {
  // Ownership passes to the add-in, which must return this same pointer through xlFree; recording
  // it is what lets free_values recognise it.
  wchar_t* copy = counted_copy(text).release();
  {
    std::lock_guard locked(lock_);
    handed_.insert(copy);
  }
  *result = XLOPER12{};
  result->xltype = xltypeStr;
  result->val.str = copy;
}

// A refusal is not a failed callback: the return code is xlretSuccess and the result #VALUE!, set
// first so that each early return carries it.
int Host::register_function(int count, XLOPER12** arguments, XLOPER12* result) {
  *result = error_value(xlerrValue);
  if (count < 3) return xlretSuccess;
  std::vector<std::wstring> texts;
  for (int i = 0; i < count; ++i) {
    const XLOPER12& argument = *arguments[i];
    // Skipping this one shifts the later texts down by one: arguments[6], the category, is
    // texts[5], and the argument help starts at arguments[10], texts[9].
    if (i == 5) continue;  // the macro type, a number
    if (type_of(argument) == xltypeStr) {
      if (text_of(argument).size() > longest_registered_text) return xlretSuccess;
    } else if (type_of(argument) != xltypeMissing && type_of(argument) != xltypeNil) {
      return xlretSuccess;
    }
    texts.push_back(text_of(argument));
  }
  Registration registration;
  registration.module = texts[0];
  registration.procedure = texts[1];
  registration.type_text = texts[2];
  if (texts.size() > 3) registration.name = texts[3];
  if (texts.size() > 4) registration.argument_names = texts[4];
  registration.macro_type = 1;
  if (count > 5) {
    const XLOPER12& macro = *arguments[5];
    if (type_of(macro) == xltypeNum) registration.macro_type = macro.val.num;
    else if (type_of(macro) != xltypeMissing) return xlretSuccess;
  }
  if (texts.size() > 5) registration.category = texts[5];
  if (texts.size() > 6) registration.shortcut = texts[6];
  if (texts.size() > 7) registration.help_topic = texts[7];
  if (texts.size() > 8) registration.help = texts[8];
  for (size_t i = 9; i < texts.size(); ++i) registration.argument_help.push_back(texts[i]);

  if (!module_ || !same_path(registration.module, path_)) return xlretSuccess;
  if (!GetProcAddress(module_, narrow(registration.procedure).c_str())) return xlretSuccess;
  if (!type_letters(registration.type_text)) return xlretSuccess;
  if (registration.macro_type != 0 && registration.macro_type != 1 && registration.macro_type != 2)
    return xlretSuccess;

  std::lock_guard locked(lock_);
  // Registering the same procedure, name and macro type again gives the first id and raises its
  // use count; the new texts are dropped.
  for (Registration& existing : registrations_) {
    if (existing.procedure == registration.procedure && existing.name == registration.name &&
        existing.macro_type == registration.macro_type) {
      ++existing.uses;
      *result = XLOPER12{};
      result->xltype = xltypeNum;
      result->val.num = existing.id;
      return xlretSuccess;
    }
  }
  registration.id = next_id_++;
  registration.uses = 1;
  if (!registration.name.empty()) names_.insert(registration.name);
  registrations_.push_back(registration);
  *result = XLOPER12{};
  result->xltype = xltypeNum;
  result->val.num = registration.id;
  return xlretSuccess;
}

// Takes as many calls as the id was registered times: the entry goes when its use count reaches 0.
// An unknown id gives FALSE, still with xlretSuccess.
int Host::unregister_function(int count, XLOPER12** arguments, XLOPER12* result) {
  *result = boolean_value(false);
  if (count != 1 || type_of(*arguments[0]) != xltypeNum) return xlretSuccess;
  std::lock_guard locked(lock_);
  const double id = arguments[0]->val.num;
  const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                  [&](const Registration& r) { return r.id == id; });
  if (found == registrations_.end()) return xlretSuccess;
  // The name stays defined: the add-in clears it with xlfSetName.
  if (--found->uses == 0) registrations_.erase(found);
  *result = boolean_value(true);
  return xlretSuccess;
}

int Host::set_name(int count, XLOPER12** arguments, XLOPER12* result) {
  *result = boolean_value(false);
  if (count < 1 || type_of(*arguments[0]) != xltypeStr) return xlretSuccess;
  std::lock_guard locked(lock_);
  const std::wstring name = text_of(*arguments[0]);
  // One argument, or a missing second, deletes the name. Only names_ changes: a function still
  // registered stays callable.
  if (count == 1 || type_of(*arguments[1]) == xltypeMissing) names_.erase(name);
  else names_.insert(name);
  *result = boolean_value(true);
  return xlretSuccess;
}

int Host::coerce(int count, XLOPER12** arguments, XLOPER12* result) {
  const int64_t start = ticks();
  // The destructor adds the elapsed ticks on every return path, refusals included; the total is
  // atomic because calls run on several threads.
  struct Timed {
    std::atomic<int64_t>& total;
    int64_t start;
    ~Timed() { total += ticks() - start; }
  } timed{coerce_ticks_, start};
  if (count < 1 || count > 2) return xlretInvCount;
  const XLOPER12& reference = *arguments[0];
  const XLREF12* area = nullptr;
  DWORD_PTR sheet_id = caller_sheet;
  // A reference of several areas falls through to xlretInvXloper; an add-in has to ask for its
  // areas one at a time.
  if (type_of(reference) == xltypeSRef) {
    area = &reference.val.sref.ref;
  } else if (type_of(reference) == xltypeRef && reference.val.mref.lpmref && reference.val.mref.lpmref->count == 1) {
    area = &reference.val.mref.lpmref->reftbl[0];
    sheet_id = reference.val.mref.idSheet;
  } else {
    return xlretInvXloper;
  }
  DWORD wanted = xltypeMulti;
  if (count == 2) {
    if (type_of(*arguments[1]) != xltypeNum && type_of(*arguments[1]) != xltypeInt) return xlretInvXloper;
    wanted = type_of(*arguments[1]) == xltypeNum ? static_cast<DWORD>(arguments[1]->val.num)
                                                 : static_cast<DWORD>(arguments[1]->val.w);
  }
  // Both ends are inclusive and count from 0, so the last row is sheet_rows - 1. Checked before
  // the sizes are worked out, which an inverted area would make zero or negative.
  if (area->rwFirst < 0 || area->rwLast >= sheet_rows || area->rwFirst > area->rwLast || area->colFirst < 0 ||
      area->colLast >= sheet_columns || area->colFirst > area->colLast)
    return xlretFailed;
  // Read without lock_, so the sheets must not change while calls run. A sheet that was not
  // written reads as all blank.
  const auto found = sheets_.find(sheet_id);
  static const Sheet empty_sheet;
  const Sheet& sheet = found == sheets_.end() ? empty_sheet : found->second;
  const int32_t rows = area->rwLast - area->rwFirst + 1;
  const int32_t columns = area->colLast - area->colFirst + 1;
  // The type codes are bits, so several kinds can be asked for at once. The cell is not converted,
  // and text or a larger area fails. The result owns no memory, so it is not recorded for xlFree.
  if (!(wanted & xltypeMulti)) {
    // A single cell to one of the types asked for, as it stands.
    const XLOPER12& cell = sheet.at(area->rwFirst, area->colFirst);
    if (rows != 1 || columns != 1 || !(wanted & type_of(cell)) || type_of(cell) == xltypeStr) return xlretFailed;
    *result = cell;
    return xlretSuccess;
  }
  auto elements = std::make_unique<XLOPER12[]>(static_cast<size_t>(rows) * static_cast<size_t>(columns));
  XLOPER12* element = elements.get();
  for (int32_t r = area->rwFirst; r <= area->rwLast; ++r) {
    for (int32_t c = area->colFirst; c <= area->colLast; ++c, ++element) {
      *element = sheet.at(r, c);
      // Each text gets its own copy, because free_values deletes it with the array and the sheet's
      // characters must survive that.
      if (type_of(*element) == xltypeStr) element->val.str = counted_copy(text_of(*element)).release();
    }
  }
  *result = XLOPER12{};
  result->xltype = xltypeMulti;
  result->val.array = {elements.release(), rows, columns};
  std::lock_guard locked(lock_);
  handed_.insert(result->val.array.lparray);
  return xlretSuccess;
}

int Host::free_values(int count, XLOPER12** arguments) {
  for (int i = 0; i < count; ++i) {
    XLOPER12& value = *arguments[i];
    std::unique_lock locked(lock_);
    // erase finds only what was handed out and not yet returned, so a foreign pointer or a second
    // free is passed over. The entry goes before the memory: after the delete, another thread
    // could be given the same address and record it.
    if (type_of(value) == xltypeMulti && handed_.erase(value.val.array.lparray)) {
      locked.unlock();
      const size_t n = static_cast<size_t>(value.val.array.rows) * static_cast<size_t>(value.val.array.columns);
      // The texts go first, since they are reached through the array.
      for (size_t k = 0; k < n; ++k)
        if (type_of(value.val.array.lparray[k]) == xltypeStr) delete[] value.val.array.lparray[k].val.str;
      delete[] value.val.array.lparray;
    } else if (type_of(value) == xltypeStr && handed_.erase(value.val.str)) {
      delete[] value.val.str;
    }
  }
  return xlretSuccess;
}

}  // namespace quorvel::test::xll
