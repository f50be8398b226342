// How the worksheet functions read their arguments: a grid argument (an
// Excel Range or a two-dimensional array), the values of its cells, the
// conversions of a value to a number or a flag, the arithmetic cell values
// take part in, and the test for an omitted optional argument.
//
// None of these keeps state and nothing is cached: every cell access of a
// Range is one call into Excel, and a Range's row count costs two more.
// Failures throw quorvel::Error (type mismatch, subscript out of range,
// overflow, invalid use of null) or, for a failed call into Excel, HostError.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "worksheet/variant.h"

namespace quorvel::worksheet {

// Excel's Range interface; only its identity is used, to tell a Range
// argument from an array.
inline constexpr IID range_interface_id = {
    0x00020846, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The VARIANT an argument stands for: the one it refers to when it holds
// VT_BYREF | VT_VARIANT; an empty VARIANT for a null pointer.
const VARIANT& examined(const VARIANT* argument) noexcept;

// True when the argument holds an object that answers the Range interface.
// Everything else counts as an array. Never fails.
bool is_range(const VARIANT& argument) noexcept;

// A Range: Rows.Count, late-bound by name, converted to a 32-bit integer.
// An array: the upper bound of its first dimension (its lower bound is not
// consulted). Anything else: type mismatch.
int32_t row_count(const VARIANT& argument);

// The row count less one, of a closed polygon whose last row repeats its
// first. For a Range, 1 is subtracted from Count by VARIANT subtraction.
int32_t vertex_count(const VARIANT& argument);

// Cell (row, column), both counted from 1. An object: its default member
// called with (row as VT_I4, column as VT_I2). An array held directly or by
// reference: that element, of any element type, as a VARIANT; an array that
// is not two-dimensional or an index outside its bounds is a subscript
// error. Anything else: type mismatch.
Variant cell(const VARIANT& argument, int32_t row, int32_t column);

// True exactly when the argument holds VT_ERROR with DISP_E_PARAMNOTFOUND,
// which is what callers pass for an omitted optional argument. A null
// pointer counts as omitted. Never fails.
bool is_missing(const VARIANT* argument) noexcept;

// The conversions follow VariantChangeTypeEx with the user's locale; an
// object is replaced by its default value first, and a reference by what it
// refers to. Empty is 0 (or false); null fails to convert to a number with
// the invalid-use-of-null error; an error value or an array is a type
// mismatch.
double to_double(const VARIANT& value);
// Rounds to the nearest integer, halves to the even neighbour; a value
// outside the 32-bit range is an overflow.
int32_t to_int32(const VARIANT& value);
// Null counts as false.
bool to_bool_null_as_false(const VARIANT& value);

// VARIANT arithmetic (VarMul, VarAdd, VarSub): empty counts as 0, a
// boolean as -1 or 0, text that reads as a number as that number, null makes
// the result null; an error value is a type mismatch. Where both operands
// are doubles (or one is empty and the other a double), the operation is
// done in double arithmetic, empty counting as 0.0, so the result is the
// IEEE double result on every build: the 32-bit oleaut32 of Wine rounds
// VarMul twice through the x87 unit.
Variant product(const VARIANT& value, double factor);
Variant sum(const VARIANT& left, const VARIANT& right);
Variant difference(const VARIANT& left, const VARIANT& right);

}  // namespace quorvel::worksheet
