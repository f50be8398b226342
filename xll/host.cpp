/*
 * Every callback goes through excel_call, which forwards an argument list to the host's entry.
 * HostValue adds ownership: a successful call marks the value held, and reset gives it back once.
 * Text and number build arguments, while text_of views a counted string without copying it.
 */
#include "xll/host.h"

#include <algorithm>
#include <utility>

namespace quorvel::xll {

int excel_call(int function, XLOPER12* result, std::vector<XLOPER12*> arguments) {
  // Looked up on every call: the add-in keeps no state of the host's, and
  // the look-up costs little beside a callback.
  const auto callback = reinterpret_cast<MdCallBack12>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "MdCallBack12")));
  if (!callback) return xlretFailed;
  XLOPER12 ignored{};
  // The host gets somewhere to write even when the caller wants no result; `ignored` is never
  // freed.
  return callback(function, static_cast<int>(arguments.size()), arguments.data(), result ? result : &ignored);
}

int HostValue::call(int function, std::vector<XLOPER12*> arguments) {
  reset();
  const int status = excel_call(function, &value_, std::move(arguments));
  if (status == xlretSuccess) {
    held_ = true;
  } else {
    // Drops whatever the failed call left, so get() reads Nil and reset has nothing to free.
    value_ = XLOPER12{};
    value_.xltype = xltypeNil;
  }
  return status;
}

void HostValue::reset() noexcept {
  if (!held_) return;
  excel_call(xlFree, nullptr, {&value_});
  held_ = false;
  value_ = XLOPER12{};
  value_.xltype = xltypeNil;
}

Text::Text(std::wstring_view text) {
  const size_t length = std::min<size_t>(text.size(), 32767);
  characters_.reserve(length + 1);
  characters_.push_back(static_cast<wchar_t>(length));
  characters_.append(text.substr(0, length));
  value_.xltype = xltypeStr;
  // Taken after the last append, as growth could move the buffer; "abc" is held as 3, a, b, c.
  value_.val.str = characters_.data();
}

XLOPER12 number(double value) noexcept {
  XLOPER12 result{};
  result.xltype = xltypeNum;
  result.val.num = value;
  return result;
}

std::wstring_view text_of(const XLOPER12& value) noexcept {
  if (type_of(value) != xltypeStr || !value.val.str) return {};
  return {value.val.str + 1, static_cast<size_t>(static_cast<uint16_t>(value.val.str[0]))};
}

}  // namespace quorvel::xll
