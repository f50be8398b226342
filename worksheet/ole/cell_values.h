// What a cell value (or another argument) becomes: a double, a 32-bit
// integer or a flag, and the VARIANT arithmetic cell values take part in.
//
// The conversions follow VariantChangeTypeEx with the user's locale (a
// number of a numeric type, or a date, gives the double it holds, worked out
// here for the same bits on every build); an object is replaced by its default value first (one call into the host),
// and a reference by what it refers to. Empty is 0 (or false); null fails to
// convert to a number with the invalid-use-of-null error; an error value or
// an array is a type mismatch, and so is a reference whose pointer is null,
// which is never followed. Failures throw quorvel::Error, or HostError for a
// failed call into the host.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "worksheet/cell.h"
#include "worksheet/ole/automation_names.h"

namespace quorvel::worksheet {

double to_double(const VARIANT& value);
// Rounds to the nearest integer, halves to the even neighbour; a value
// outside the 32-bit range is an overflow.
int32_t to_int32(const VARIANT& value);
// Null counts as false.
bool to_bool_null_as_false(const VARIANT& value);

// What a value takes part as in VARIANT arithmetic: empty as empty (0), a
// boolean as -1 or 0, a number of any numeric type or a date as the double
// it holds (a date as a date), a decimal or text that reads as a number as
// that number, null as null; an error value is a type mismatch, and any
// other kind fails as the automation arithmetic (VarMul) refuses it. The
// operations themselves are the core's (worksheet/cell_rules.h), each one
// rounded double operation, so the result has the same bits on every build
// (the 32-bit oleaut32 of Wine rounds twice on the x87 unit, and adds a date
// to a double in decimal arithmetic).
Quantity quantity_of(const VARIANT& value);

// left - right in VARIANT arithmetic, as a Range's row count less one is
// worked out: a date less a number is a date.
Variant difference(const VARIANT& left, const VARIANT& right);

// A cell as the core reads it: a double, a boolean or empty as themselves,
// the missing marker as Missing, anything else as a Host cell referring to
// `value`, converted by ole_rules().
Cell cell_of(const VARIANT& value) noexcept;

// OLE Automation's conversions of the cells the core leaves to its host:
// Host cells (a VARIANT) by the rules above, and Text cells (from a host
// that hands text over as such) as a BSTR in a VARIANT.
const HostRules& ole_rules() noexcept;

}  // namespace quorvel::worksheet
