// VARIANTs as tests write them, for the suites that run under Wine: values
// of every kind a caller passes, arrays of any element type and bounds, and
// readers for the two-column results of the worksheet functions.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "geometry/point.h"
#include "automation/holders.h"

namespace quorvel::test {

using automation::Bounds;
using automation::ComRef;
using automation::Variant;

Variant from_string(std::wstring_view text);
Variant from_date(double serial);
Variant from_currency(int64_t ten_thousandths);
Variant null_value();
Variant error_value(SCODE code);
// Holds another reference to `object` (AddRef).
Variant from_dispatch(IDispatch* object);
// VT_BYREF | VT_VARIANT referring to `target`: a script's variable.
Variant reference_to(VARIANT& target);
inline Variant reference_to(Variant& target) { return reference_to(target.get()); }
// VT_BYREF | type with a null pointer: a reference to nothing.
Variant null_reference(VARTYPE type);

// A VT_ERROR worksheet error value (2015 is #VALUE!, 2042 #N/A).
Variant worksheet_error(int code);

// A two-dimensional array of `element_type` with the given bounds (an upper
// bound one below the lower makes a dimension without elements), each
// element made by `element`; VT_VARIANT arrays take the Variant itself, other
// types its conversion.
Variant array_of(VARTYPE element_type, Bounds rows, Bounds columns,
                 const std::function<Variant(int32_t row, int32_t column)>& element);
// Points in rows 1..n, x in column 1 and y in column 2. With a lower bound
// below 1 the rows and columns before 1 hold values that fail any read.
// `points` as an array of VARIANTs of one type (each converted from the
// double), as Excel's Range.Value gives date or currency cells.
Variant typed_points(const std::vector<Point>& points, VARTYPE type);
Variant points_array(const std::vector<Point>& points, VARTYPE element_type = VT_R8,
                     int32_t lower = 1);
// A one-dimensional array of n empty VARIANTs, 1..n.
Variant vector_of(int32_t n);

// A result that must be a closed polygon: VT_ARRAY | VT_VARIANT, bounds
// 1..rows and 1..2. Its elements, row by row.
std::vector<std::vector<Variant>> result_elements(const VARIANT& result);
// The same, each element a double (VT_R8); an empty element reads as 0.
std::vector<Point> result_points(const VARIANT& result);
// The same, but every element must be a double: an empty one fails the test
// too (a result must never hold a gap).
std::vector<Point> result_doubles(const VARIANT& result);

}  // namespace quorvel::test
