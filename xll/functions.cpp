#include "xll/functions.h"

#include <optional>

#include "windows/meanwhile.h"
#include "worksheet/cell_rules.h"
#include "worksheet/functions.h"
#include "worksheet/ole/cell_values.h"
#include "worksheet/ole/functions.h"
#include "xll/arguments.h"
#include "xll/results.h"

namespace quorvel::xll {
namespace {

using worksheet::Cell;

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

// The order of Blended and the ratio of distance: an omitted one, or one
// that does not convert, fails the call, as the COM dispatch refuses it.
Cell required_cell(const XLOPER12& argument, HostValue& storage) {
  const Cell cell = option_cell(argument, storage);
  if (cell.kind == worksheet::CellKind::Missing) raise(ErrorKind::TypeMismatch);
  return cell;
}

}  // namespace
}  // namespace quorvel::xll

using namespace quorvel::xll;

XLOPER12* __stdcall xll_quorvel(XLOPER12* xyRangeArray, XLOPER12* condRangeVector, XLOPER12* order,
                                XLOPER12* ratio) {
  return answered([&] {
    const XLOPER12& points_argument = given(xyRangeArray);
    const XLOPER12& flags_argument = given(condRangeVector);
    const int32_t rows = grid_rows(points_argument);
    GridArgument points(points_argument, rows, 2);
    std::optional<GridArgument> flags;
    if (!is_omitted(flags_argument)) flags.emplace(flags_argument, rows, 1);
    HostValue order_storage, ratio_storage;  // a referenced cell's value, and its text
    const Cell order_cell = option_cell(given(order), order_storage);
    const Cell ratio_cell = option_cell(given(ratio), ratio_storage);
    return quorvel::worksheet::quorvel<quorvel::worksheet::ResultTable, Limit, quorvel::windows::PoolConcurrency>(
        rows, points.cells(), flags ? &flags->cells() : nullptr, order_cell, ratio_cell,
        quorvel::worksheet::ole_rules());
  });
}

XLOPER12* __stdcall xll_blended(XLOPER12* PolyxyRangeArray, XLOPER12* order) {
  return answered([&] {
    const PolygonBlock polygon(given(PolyxyRangeArray));
    HostValue storage;
    // A copy: the increment Blended makes stays here.
    int32_t order_value = quorvel::worksheet::to_int32(required_cell(given(order), storage), quorvel::worksheet::ole_rules());
    return std::optional(quorvel::worksheet::blended<quorvel::worksheet::ResultTable, Limit>(polygon, order_value));
  });
}

XLOPER12* __stdcall xll_distance(XLOPER12* PolyxyRangeArray, XLOPER12* ratio) {
  return answered([&] {
    const PolygonBlock polygon(given(PolyxyRangeArray));
    HostValue storage;
    const double ratio_value = quorvel::worksheet::to_double(required_cell(given(ratio), storage), quorvel::worksheet::ole_rules());
    return std::optional(quorvel::worksheet::distance<quorvel::worksheet::ResultTable, Limit>(polygon, ratio_value));
  });
}
