// A stand-in for Excel as an XLL sees it, for the XLL's suites and its
// benchmark: the program exports MdCallBack12, loads the XLL, and answers the
// callbacks the add-in makes (xlGetName, xlfRegister, xlfUnregister,
// xlfSetName, xlCoerce of references into a model workbook, xlFree), then
// calls the registered functions with XLOPER12 arguments.
//
// Where Excel refuses, the host refuses too, as far as Excel's documentation
// says: xlfRegister answers #VALUE! for a string over 255 characters, a type
// letter it does not know, a procedure the module does not export. Nothing
// beyond that documented interface is modelled.
//
// Thread-safe for calls: several threads may call registered functions at
// once; the workbook must not change meanwhile.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "xll/xloper.h"

namespace quorvel::test::xll {

using quorvel::xll::XLMREF12;
using quorvel::xll::XLOPER12;
using quorvel::xll::XLREF12;

// A value as tests write it and read results: a number, text, a boolean, an
// error, blank (Nil), missing, or an array of values (row-major).
struct Value {
  DWORD type = quorvel::xll::xltypeNil;
  double number = 0;
  std::wstring text;
  bool boolean = false;
  int error = 0;
  int32_t rows = 0, columns = 0;
  std::vector<Value> elements;

  static Value num(double v);
  static Value str(std::wstring_view v);
  static Value boolean_value(bool v);
  static Value err(int code);
  static Value nil();
  static Value missing();
  static Value array(int32_t rows, int32_t columns, std::vector<Value> elements);

  // Rows of numbers, x and y, of a two-column array of numbers; nothing when
  // it is not one.
  std::optional<std::vector<std::pair<double, double>>> number_rows() const;
};
std::ostream& operator<<(std::ostream& out, const Value& value);

// One worksheet of the model workbook: cells by row and column counted from
// 0, as references count them; a cell never set is blank.
class Sheet {
 public:
  void set(int32_t row, int32_t column, const Value& value);
  // Numbers down one column from `row`, fast, for large tables.
  void set_numbers(int32_t row, int32_t column, const std::vector<double>& numbers);
  // The cell as an XLOPER12 the host owns (text points into the sheet).
  const XLOPER12& at(int32_t row, int32_t column) const;

 private:
  std::vector<std::vector<XLOPER12>> columns_;
  std::vector<std::unique_ptr<wchar_t[]>> texts_;
  XLOPER12 blank_{{}, quorvel::xll::xltypeNil};
};

// An argument of a call: an XLOPER12 with the storage it points to.
class Argument {
 public:
  // A value: a number, text, an error, Nil, missing, or an array.
  Argument(const Value& value);  // NOLINT: tests pass values as arguments
  // A reference in A1 notation ("B2:C9", "A:B", "C3") on the caller's sheet
  // (xltypeSRef) or on sheet `sheet` (xltypeRef).
  static Argument reference(std::string_view a1);
  static Argument reference_on(DWORD_PTR sheet, std::string_view a1);
  // A reference of several areas on sheet `sheet`.
  static Argument areas_on(DWORD_PTR sheet, const std::vector<std::string_view>& a1s);

  Argument(Argument&&) = default;
  Argument& operator=(Argument&&) = default;
  XLOPER12* get() { return value_.get(); }

 private:
  Argument() = default;
  std::unique_ptr<XLOPER12> value_;
  std::vector<std::unique_ptr<XLOPER12[]>> elements_;
  std::vector<std::unique_ptr<wchar_t[]>> texts_;
  std::unique_ptr<unsigned char[]> areas_;
};

// A1 notation: rows and columns counted from 0; a whole column ("A:B")
// spans every row.
XLREF12 parse_a1(std::string_view a1);

struct Registration {
  double id = 0;
  int uses = 0;
  std::wstring module, procedure, type_text, name, argument_names;
  double macro_type = 0;
  std::wstring category, shortcut, help_topic, help;
  std::vector<std::wstring> argument_help;
};

class Host {
 public:
  // The one host of the process, which MdCallBack12 serves.
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  static Host* current();

  // The caller's sheet (xltypeSRef), and others by id (xltypeRef).
  static constexpr DWORD_PTR caller_sheet = 1;
  Sheet& sheet(DWORD_PTR id = caller_sheet) { return sheets_[id]; }
  void clear_sheets() { sheets_.clear(); }

  // Loads the XLL and calls its xlAutoOpen; false when either fails.
  bool open(const std::wstring& path);
  // Calls xlAutoClose and unloads the XLL.
  void close();
  HMODULE module() const { return module_; }

  // The registrations and the defined names.
  std::vector<Registration> registrations() const;
  std::set<std::wstring> names() const;

  // Calls the function registered as `name` in formulas with `arguments` (as
  // many as its type text lists; those not given are missing); the result is
  // copied and, when the XLL owns it, handed back to xlAutoFree12.
  Value call(std::wstring_view name, std::vector<Argument> arguments);
  // Calls an export of the XLL taking one XLOPER12 (xlAddInManagerInfo12).
  Value call_export(const char* procedure, Argument argument);

  // What the host allocated for the XLL (coerced values, names) and the XLL
  // has not given back with xlFree.
  size_t values_not_freed() const;
  // How often each callback was made; the time spent in xlCoerce.
  int callbacks(int function) const;
  double coerce_seconds() const { return coerce_ticks_.load() / ticks_per_second(); }
  void reset_counts();

  int callback(int function, int count, XLOPER12** arguments, XLOPER12* result);

  static double ticks_per_second();

 private:
  int register_function(int count, XLOPER12** arguments, XLOPER12* result);
  int unregister_function(int count, XLOPER12** arguments, XLOPER12* result);
  int set_name(int count, XLOPER12** arguments, XLOPER12* result);
  int coerce(int count, XLOPER12** arguments, XLOPER12* result);
  int free_values(int count, XLOPER12** arguments);
  void hand_text(std::wstring_view text, XLOPER12* result);
  const Registration* registered(std::wstring_view name) const;

  std::map<DWORD_PTR, Sheet> sheets_;
  HMODULE module_ = nullptr;
  std::wstring path_;
  mutable std::mutex lock_;
  std::vector<Registration> registrations_;
  std::set<std::wstring> names_;
  double next_id_ = 1001;
  std::set<const void*> handed_;  // what the XLL is to give back
  std::map<int, int> calls_;
  std::atomic<int64_t> coerce_ticks_{0};
};

}  // namespace quorvel::test::xll
