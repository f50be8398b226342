/*
 * Converts the VARIANT a worksheet function leaves into an XLOPER12 on the heap. Each result is
 * marked xlbitDLLFree, which makes Excel hand it back through xlAutoFree12 once it has read it,
 * and free_result then deletes it. Running out of memory gives a null pointer, not an exception.
 */
#include "xll/results.h"

#include <algorithm>
#include <new>

#include "automation/holders.h"
#include "xll/cells.h"

namespace quorvel::xll {

namespace {

XLOPER12* new_result(DWORD type) noexcept {
  XLOPER12* result = new (std::nothrow) XLOPER12{};
  if (result) result->xltype = type | xlbitDLLFree;
  return result;
}

// One element of an array result, in place. The worksheet functions' tables
// hold doubles, or empty elements a failed statement left.
void set_element(XLOPER12& element, const VARIANT& value) noexcept {
  element = XLOPER12{};
  switch (V_VT(&value)) {
    case VT_EMPTY: element.xltype = xltypeNil; return;
    case VT_R8: element.xltype = xltypeNum; element.val.num = V_R8(&value); return;
    case VT_BOOL: element.xltype = xltypeBool; element.val.xbool = V_BOOL(&value) != VARIANT_FALSE; return;
    default: break;
  }
  // Other types are tried as a number: a VT_I4 of 7 becomes 7.0, while text that is no number
  // becomes #VALUE!.
  automation::Variant number;
  if (SUCCEEDED(VariantChangeType(number.out(), const_cast<VARIANT*>(&value), 0, VT_R8))) {
    element.xltype = xltypeNum;
    element.val.num = V_R8(&number.get());
  } else {
    element.xltype = xltypeErr;
    element.val.err = xlerrValue;
  }
}

XLOPER12* table_result(SAFEARRAY* table) noexcept {
  LONG row_low = 0, row_high = -1, column_low = 0, column_high = -1;
  if (SafeArrayGetDim(table) != 2 || FAILED(SafeArrayGetLBound(table, 1, &row_low)) ||
      FAILED(SafeArrayGetUBound(table, 1, &row_high)) || FAILED(SafeArrayGetLBound(table, 2, &column_low)) ||
      FAILED(SafeArrayGetUBound(table, 2, &column_high)))
    return error_result(xlerrValue);
  // Widened to 64 bits first, so that extreme bounds cannot overflow a LONG. Bounds 1 to 5 give 5
  // rows; an empty dimension, 1 to 0, gives 0 and is answered with #VALUE!.
  const int64_t rows = int64_t{row_high} - row_low + 1;
  const int64_t columns = int64_t{column_high} - column_low + 1;
  if (rows < 1 || columns < 1 || rows > sheet_rows || columns > sheet_columns) return error_result(xlerrValue);
  XLOPER12* result = new_result(xltypeMulti);
  if (!result) return nullptr;
  XLOPER12* elements = new (std::nothrow) XLOPER12[static_cast<size_t>(rows * columns)];
  if (!elements) {
    delete result;
    return nullptr;
  }
  result->val.array = {elements, static_cast<RW>(rows), static_cast<COL>(columns)};
  for (LONG r = 0; r < rows; ++r) {
    for (LONG c = 0; c < columns; ++c) {
      // The array is indexed from its own lower bounds, the elements row by row from 0: with two
      // columns and bounds from 1, r = 1 and c = 1 read (2, 2) into elements[3].
      LONG index[2] = {row_low + r, column_low + c};
      VARIANT* value = nullptr;
      XLOPER12& element = elements[r * columns + c];
      if (SUCCEEDED(SafeArrayPtrOfIndex(table, index, reinterpret_cast<void**>(&value))) && value) {
        set_element(element, *value);
      } else {
        element = XLOPER12{};
        element.xltype = xltypeNil;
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
  // The result is made only once the characters exist, so a failure of either leaves at most the
  // characters to delete, and delete[] accepts null.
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

XLOPER12* result_of(const VARIANT& result) noexcept {
  if (V_VT(&result) == VT_EMPTY) return nil_result();
  // Only arrays of VARIANTs go this way, since table_result reads each element as one. An array of
  // another element type falls through to set_element, where its conversion to a number fails and
  // gives #VALUE!.
  if (V_VT(&result) == (VT_ARRAY | VT_VARIANT)) return table_result(V_ARRAY(&result));
  XLOPER12* single = new_result(xltypeNil);
  if (single) {
    set_element(*single, result);
    // set_element overwrites the whole value, the flag from new_result included; without it Excel
    // would not hand the result back and it would leak.
    single->xltype |= xlbitDLLFree;
  }
  return single;
}

void free_result(XLOPER12* result) noexcept {
  if (!result) return;
  // Only arrays and text own a second allocation, which must go before the result that points to
  // it. Array elements hold numbers, booleans, errors or nil, so none needs freeing by itself.
  switch (type_of(*result)) {
    case xltypeMulti: delete[] result->val.array.lparray; break;
    case xltypeStr: delete[] result->val.str; break;
    default: break;
  }
  delete result;
}

}  // namespace quorvel::xll
