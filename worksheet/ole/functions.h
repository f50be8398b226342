// The three worksheet functions on OLE Automation arguments, as the COM class
// serves them: the arguments read as VARIANT cells or Range objects
// (grid.h), the core's functions (worksheet/functions.h) run on them, and
// their results handed back as two-dimensional arrays of VARIANT.
//
// Each takes its arguments as the type library declares them (every one by
// reference) and writes its result into *result, which the caller passes in
// initialised (VT_EMPTY) and owns afterwards. A failure throws:
//   - quorvel::Error for the kinds macro code knows (type mismatch, subscript
//     out of range, overflow, invalid use of null, division by zero, out of
//     memory);
//   - quorvel::automation::HostError (automation/host_error.h) when a call
//     into the host (a Range's property or default member, an object's
//     default value) fails, carrying the host's HRESULT and text; also for
//     the rare OLE Automation failure that no error kind describes (a
//     locked array).
// *result is left empty on every failure. Nothing else escapes: the COM
// boundary catches these two and maps them to HRESULTs and error info.
// A null pointer for an optional argument counts as omitted; for a table, or
// for the order of Blended or the ratio of distance, it is a type mismatch.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "worksheet/ole/automation_names.h"
#include "worksheet/ole/variant_table.h"

namespace quorvel::worksheet {

// A result the caller could not be handed as an array of VARIANT fails
// before it is made, as making the array would; the XLL's results fail
// where the COM add-in's do.
struct SafeArrayLimit {
  static bool too_large(int32_t rows) noexcept { return VariantTable::too_large(rows); }
};

// =Quorvel(xyRangeArray, [condRangeVector], [order], [ratio]): the convex
// hull of the selected points as a closed polygon, smoothed and scaled on
// request. Omitted optional arguments arrive as VT_ERROR/DISP_E_PARAMNOTFOUND.
// A missing condRangeVector is replaced by the selection table it stands for.
void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result);

// =Blended(PolyxyRangeArray, order): the closed interpolating curve. Adds 1
// to *order, also when a later step fails.
void blended(VARIANT* polyxyRangeArray, LONG* order, VARIANT* result);

// =distance(PolyxyRangeArray, ratio): the polygon scaled about the mean of
// its vertices. *ratio is only read.
void distance(VARIANT* polyxyRangeArray, double* ratio, VARIANT* result);

}  // namespace quorvel::worksheet
