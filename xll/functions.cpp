#include "xll/functions.h"

#include <optional>

#include "worksheet/functions.h"
#include "automation/holders.h"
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
    Variant result;
    call(result.get());
    return result_of(result.get());
  } catch (...) {
    return error_result(xlerrValue);
  }
}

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

// The polygon of Blended and distance: its rows as the worksheet code reads
// them, all of them from a reference.
Variant polygon_variant(const XLOPER12& argument) {
  if (!is_reference(argument) && type_of(argument) != xltypeMulti) return cell_variant(argument);
  GridArgument polygon(argument, row_count(argument), 2);
  return polygon.variant();
}

}  // namespace
}  // namespace quorvel::xll

using namespace quorvel::xll;

XLOPER12* __stdcall xll_quorvel(XLOPER12* xyRangeArray, XLOPER12* condRangeVector, XLOPER12* order,
                                XLOPER12* ratio) {
  return answered([&](VARIANT& result) {
    const XLOPER12& points_argument = given(xyRangeArray);
    const XLOPER12& flags_argument = given(condRangeVector);
    const int32_t rows = row_count(points_argument);
    GridArgument points(points_argument, rows, 2);
    std::optional<GridArgument> flags;
    if (!is_missing(flags_argument)) flags.emplace(flags_argument, rows, 1);
    const Variant order_value = option_variant(given(order));
    const Variant ratio_value = option_variant(given(ratio));
    quorvel::worksheet::quorvel_on_cells(rows, points.cells(), flags ? &flags->cells() : nullptr, &order_value.get(),
                                         &ratio_value.get(), &result);
  });
}

XLOPER12* __stdcall xll_blended(XLOPER12* PolyxyRangeArray, XLOPER12* order) {
  return answered([&](VARIANT& result) {
    Variant polygon = polygon_variant(given(PolyxyRangeArray));
    // A copy: the increment Blended makes stays here.
    LONG order_value = V_I4(&dispatch_converted(given(order), VT_I4).get());
    quorvel::worksheet::blended(&polygon.get(), &order_value, &result);
  });
}

XLOPER12* __stdcall xll_distance(XLOPER12* PolyxyRangeArray, XLOPER12* ratio) {
  return answered([&](VARIANT& result) {
    Variant polygon = polygon_variant(given(PolyxyRangeArray));
    double ratio_value = V_R8(&dispatch_converted(given(ratio), VT_R8).get());
    quorvel::worksheet::distance(&polygon.get(), &ratio_value, &result);
  });
}
