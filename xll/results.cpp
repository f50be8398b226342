/*
 * Turns a worksheet function's outcome into a heap value for Excel and frees it afterwards. The
 * builders take their header from new_result; tables and texts add a second allocation for
 * elements or characters. free_result releases both, so a new type with its own buffer needs a
 * case there.
 */
#include "xll/results.h"

#include <algorithm>
#include <new>

#include "xll/cells.h"

namespace quorvel::xll {

namespace {

XLOPER12* new_result(DWORD type) noexcept {
  XLOPER12* result = new (std::nothrow) XLOPER12{};
  if (result) result->xltype = type | xlbitDLLFree;
  return result;
}

XLOPER12* table_result(const worksheet::ResultTable& table) noexcept {
  using Kind = worksheet::Quantity::Kind;
  const int32_t rows = table.rows();
  // Checked before allocating: 1,048,576 rows pass, one more gives the error.
  if (rows > sheet_rows) return error_result(xlerrValue);
  XLOPER12* result = new_result(xltypeMulti);
  if (!result) return nullptr;
  XLOPER12* elements = new (std::nothrow) XLOPER12[static_cast<size_t>(rows) * 2];
  if (!elements) {
    delete result;
    return nullptr;
  }
  result->val.array = {elements, static_cast<RW>(rows), 2};
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= 2; ++c) {
      const worksheet::Quantity value = table.get(r, c);
      // The table counts from 1, the array from 0, row by row: r = 3, c = 2 lands at 2 * 2 + 1 =
      // 5.
      XLOPER12& element = elements[static_cast<size_t>(r - 1) * 2 + static_cast<size_t>(c - 1)];
      element = XLOPER12{};
      switch (value.kind) {
        case Kind::Empty: element.xltype = xltypeNil; break;
        case Kind::Number:
        case Kind::Date: element.xltype = xltypeNum; element.val.num = value.value; break;
        case Kind::Null: element.xltype = xltypeErr; element.val.err = xlerrValue; break;
      }
    }
  }
  return result;
}

}  // namespace

XLOPER12* error_result(int code) noexcept {
  XLOPER12* result = new_result(xltypeErr);
  if (result) result->val.err = code;
  return result;
}

XLOPER12* nil_result() noexcept { return new_result(xltypeNil); }

XLOPER12* text_result(std::wstring_view text) noexcept {
  const size_t length = std::min<size_t>(text.size(), 32767);
  XCHAR* characters = new (std::nothrow) XCHAR[length + 1];
  // Tried only once the characters exist, so one null check covers both failures.
  XLOPER12* result = characters ? new_result(xltypeStr) : nullptr;
  if (!result) {
    delete[] characters;
    return nullptr;
  }
  characters[0] = static_cast<XCHAR>(length);
  std::copy_n(text.data(), length, characters + 1);
  result->val.str = characters;
  return result;
}

XLOPER12* result_of(const std::optional<worksheet::ResultTable>& result) noexcept {
  return result ? table_result(*result) : nil_result();
}

void free_result(XLOPER12* result) noexcept {
  if (!result) return;
  // type_of strips the xlbitDLLFree that new_result set; the raw xltype would match neither case
  // and the buffer would leak.
  switch (type_of(*result)) {
    case xltypeMulti: delete[] result->val.array.lparray; break;
    case xltypeStr: delete[] result->val.str; break;
    default: break;
  }
  delete result;
}

}  // namespace quorvel::xll
