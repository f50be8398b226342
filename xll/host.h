// Calls back into the host (Excel, or the test host): Excel12v compiled into
// the add-in, which finds the host's MdCallBack12 export in the process's
// main module; and owners for what the calls take and give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xll/xloper.h"

namespace quorvel::xll {

// The callback `function` with `arguments` (pointers to values the caller
// keeps); its result goes to *result when given. xlretFailed when the process
// has no MdCallBack12.
int excel_call(int function, XLOPER12* result, std::vector<XLOPER12*> arguments);

// A value the host handed over (xlCoerce, xlGetName): given back with xlFree
// when it goes. Empty (xltypeNil) when the call failed.
class HostValue {
 public:
  HostValue() noexcept { value_.xltype = xltypeNil; }
  ~HostValue() { reset(); }
  HostValue(const HostValue&) = delete;
  HostValue& operator=(const HostValue&) = delete;

  // Calls `function`; the value is held when it succeeds.
  int call(int function, std::vector<XLOPER12*> arguments);
  const XLOPER12& get() const noexcept { return value_; }
  XLOPER12* pointer() noexcept { return &value_; }
  void reset() noexcept;

 private:
  XLOPER12 value_{};
  bool held_ = false;
};

// A counted string the add-in owns, for the arguments of a callback.
// Longer text is cut at the counted string's limit, 32,767 characters.
class Text {
 public:
  explicit Text(std::wstring_view text);
  // Not copied: the value points into the characters.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  XLOPER12* get() noexcept { return &value_; }

 private:
  std::wstring characters_;  // the count first
  XLOPER12 value_{};
};

XLOPER12 number(double value) noexcept;

// The characters of an xltypeStr value.
std::wstring_view text_of(const XLOPER12& value) noexcept;

}  // namespace quorvel::xll
