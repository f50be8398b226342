// What a cell value (or another argument) becomes: a double, a 32-bit
// integer or a flag, and the VARIANT arithmetic cell values take part in.
//
// The conversions follow VariantChangeTypeEx with the user's locale; an
// object is replaced by its default value first (one call into the host),
// and a reference by what it refers to. Empty is 0 (or false); null fails to
// convert to a number with the invalid-use-of-null error; an error value or
// an array is a type mismatch, and so is a reference whose pointer is null,
// which is never followed. Failures throw quorvel::Error, or HostError for a
// failed call into the host.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "worksheet/variant.h"

namespace quorvel::worksheet {

double to_double(const VARIANT& value);
// Rounds to the nearest integer, halves to the even neighbour; a value
// outside the 32-bit range is an overflow.
int32_t to_int32(const VARIANT& value);
// Null counts as false.
bool to_bool_null_as_false(const VARIANT& value);

// VARIANT arithmetic (VarMul, VarAdd, VarSub): empty counts as 0, a
// boolean as -1 or 0, a number of any numeric type as a double, text that
// reads as a number as that number, null makes the result null; an error
// value is a type mismatch. Where both operands are doubles (or one is empty
// and the other a double), the operation is done in double arithmetic,
// empty counting as 0.0, so the result is the IEEE double result on every
// build: the 32-bit oleaut32 of Wine rounds VarMul twice through the x87
// unit.
Variant product(const VARIANT& value, double factor);
Variant sum(const VARIANT& left, const VARIANT& right);
Variant difference(const VARIANT& left, const VARIANT& right);

}  // namespace quorvel::worksheet
