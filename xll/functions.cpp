#include "xll/functions.h"

#include <optional>

#include "automation/holders.h"
#include "windows/meanwhile.h"
#include "worksheet/functions.h"
#include "worksheet/ole/cell_values.h"
#include "worksheet/ole/functions.h"
#include "xll/arguments.h"
#include "xll/results.h"

namespace quorvel::xll {
namespace {

using automation::Variant;

// Runs one call; any failure is #VALUE!, as Excel shows a failed call of the
// COM add-in.
template <class Call>
XLOPER12* answered(Call&& call) noexcept {
  try {
    return result_of(call());
  } catch (...) {
    return error_result(xlerrValue);
  }
}

// Results fail for their size where the COM add-in's would, so that both
// add-ins answer alike (a result taller than a sheet is then #VALUE!).
using Limit = worksheet::SafeArrayLimit;

const XLOPER12& given(const XLOPER12* argument) noexcept {
  static constexpr XLOPER12 omitted = [] {
    XLOPER12 value{};
    value.xltype = xltypeMissing;
    return value;
  }();
  return argument ? *argument : omitted;
}

// The order of Blended and the ratio of distance, converted as the COM
// dispatch converts an argument for a long* or double* parameter: an omitted
// one is refused, an array is a type mismatch, anything else goes through
// VariantChangeType (a Range through its value).
Variant dispatch_converted(const XLOPER12& argument, VARTYPE type) {
  if (is_missing(argument)) raise(ErrorKind::TypeMismatch);
  Variant value = option_variant(argument);
  if (V_VT(&value.get()) & VT_ARRAY) raise(ErrorKind::TypeMismatch);
  Variant converted;
  automation::check(VariantChangeType(converted.out(), &value.get(), 0, type));
  return converted;
}

}  // namespace
}  // namespace quorvel::xll

using namespace quorvel::xll;

XLOPER12* __stdcall xll_quorvel(XLOPER12* xyRangeArray, XLOPER12* condRangeVector, XLOPER12* order,
                                XLOPER12* ratio) {
  return answered([&] {
    const XLOPER12& points_argument = given(xyRangeArray);
    const XLOPER12& flags_argument = given(condRangeVector);
    const int32_t rows = row_count(points_argument);
    GridArgument points(points_argument, rows, 2);
    std::optional<GridArgument> flags;
    if (!is_missing(flags_argument)) flags.emplace(flags_argument, rows, 1);
    // Held until the call returns: a Host cell refers to its VARIANT.
    const Variant order_value = option_variant(given(order));
    const Variant ratio_value = option_variant(given(ratio));
    return quorvel::worksheet::quorvel<quorvel::worksheet::ResultTable, Limit, quorvel::windows::PoolConcurrency>(
        rows, points.cells(), flags ? &flags->cells() : nullptr, quorvel::worksheet::cell_of(order_value.get()),
        quorvel::worksheet::cell_of(ratio_value.get()), quorvel::worksheet::ole_rules());
  });
}

XLOPER12* __stdcall xll_blended(XLOPER12* PolyxyRangeArray, XLOPER12* order) {
  return answered([&] {
    const PolygonBlock polygon(given(PolyxyRangeArray));
    // A copy: the increment Blended makes stays here.
    int32_t order_value = V_I4(&dispatch_converted(given(order), VT_I4).get());
    return std::optional(quorvel::worksheet::blended<quorvel::worksheet::ResultTable, Limit>(polygon, order_value));
  });
}

XLOPER12* __stdcall xll_distance(XLOPER12* PolyxyRangeArray, XLOPER12* ratio) {
  return answered([&] {
    const PolygonBlock polygon(given(PolyxyRangeArray));
    const double ratio_value = V_R8(&dispatch_converted(given(ratio), VT_R8).get());
    return std::optional(quorvel::worksheet::distance<quorvel::worksheet::ResultTable, Limit>(polygon, ratio_value));
  });
}
