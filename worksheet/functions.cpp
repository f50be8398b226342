#include "worksheet/functions.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>
#include <optional>
#include <vector>

#include "geometry/blended.h"
#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/outline.h"
#include "geometry/point.h"
#include "geometry/scaled.h"
#include "worksheet/grid.h"
#include "worksheet/point_table.h"
#include "worksheet/selection_table.h"
#include "worksheet/variant.h"
#include "worksheet/variant_ops.h"

namespace quorvel::worksheet {
namespace {

// One statement of the skip mode: once the main function holds its closed
// polygon, a statement that fails is abandoned, its error dropped, and the
// next statement runs.
template <class Statement>
void skipping(Statement&& statement) {
  try {
    statement();
  } catch (const Error&) {
  } catch (const HostError&) {
  } catch (const std::bad_alloc&) {
  }
}

void hand_over(Variant value, VARIANT* result) {
  if (result) value.move_to(*result);
}

// ---- selection and points ----

// Every row of the point argument, as the selection table made for a
// missing condRangeVector selects them. The table is not read back: its
// flags are all true, and nothing but this call writes to it before the
// call returns. The first row prepares the reader; after it, rows whose
// cells are VT_R8 VARIANTs side by side in memory are copied straight.
PointTable all_points(GridCells& cells, int32_t rows) {
  if (rows <= 0) raise(ErrorKind::SubscriptOutOfRange);
  PointTable points = allocating([&] { return PointTable(rows); });
  points[0].x = cells.to_double(1, 1);
  points[0].y = cells.to_double(1, 2);
  const VARIANT* xs = cells.variants_in_column(1, 2, rows);
  const VARIANT* ys = cells.variants_in_column(2, 2, rows);
  const double* x_doubles = cells.doubles_in_column(1, 2, rows);
  const double* y_doubles = cells.doubles_in_column(2, 2, rows);
  for (int32_t i = 2; i <= rows; ++i) {
    Point& point = points[i - 1];
    const size_t k = static_cast<size_t>(i) - 2;
    if (xs && ys && V_VT(&xs[k]) == VT_R8 && V_VT(&ys[k]) == VT_R8) {
      point = {V_R8(&xs[k]), V_R8(&ys[k])};
    } else if (x_doubles && y_doubles) {
      point = {x_doubles[k], y_doubles[k]};
    } else {
      point.x = cells.to_double(i, 1);
      point.y = cells.to_double(i, 2);
    }
  }
  return points;
}

// The selected rows of the point argument, in row order. The flags are read
// twice: once to size the table (by the caller), once to fill it.
PointTable selected_points(GridCells& points_cells, int32_t rows, GridCells& flags,
                           int32_t selected) {
  PointTable points;
  if (selected > 0) points = allocating([&] { return PointTable(selected); });
  int32_t copied = 0;
  for (int32_t i = 1; i <= rows; ++i) {
    if (!flags.to_bool_null_as_false(i, 1)) continue;
    // A flag that turned true since the count has no row in the table.
    if (copied == selected) raise(ErrorKind::SubscriptOutOfRange);
    Point& point = points[copied++];
    point.x = points_cells.to_double(i, 1);
    point.y = points_cells.to_double(i, 2);
  }
  // Nothing selected: there is no hull to build.
  if (copied == 0) raise(ErrorKind::SubscriptOutOfRange);
  // Rows whose flag turned false since the count stay at 0, as the table
  // was allocated.
  std::fill(points.begin() + copied, points.end(), Point{0, 0});
  return points;
}

// order and ratio as the options step takes them, each conversion one
// statement of the skip mode: one that fails leaves the order 0 and the
// ratio 0.
OutlineOptions options_of(const VARIANT* order, const VARIANT* ratio) {
  OutlineOptions options;
  int32_t order_value = 0;
  skipping([&] {
    if (!is_missing(order)) order_value = to_int32(*order);
  });
  options.order = order_value;
  if (!is_missing(ratio)) {
    double ratio_value = 0;
    skipping([&] { ratio_value = to_double(*ratio); });
    options.ratio = ratio_value;
  }
  return options;
}

// The points and their hull when the selection is missing and the points
// are an array: reading them and building the hull call into nothing but
// an object a cell may hold (its default member, for its value), so the
// selection table is made on another thread meanwhile. It reaches `target`
// before any failure of theirs is raised, as it would have, made first; and
// a failure to make it comes first. (Only when making it fails has such an
// object then been asked for its value, which it would not have been.)
// Nothing when no thread could start: the caller then goes the usual way.
std::optional<std::vector<int32_t>> hull_beside_the_table(const VARIANT& points_argument, int32_t rows,
                                                           VARIANT& target, PointTable& points) {
  SelectionTableMaker table(rows);
  if (!table.started()) return std::nullopt;
  std::optional<std::vector<int32_t>> hull;
  std::exception_ptr failure;
  try {
    GridCells cells(points_argument, rows, 2);
    points = all_points(cells, rows);
    hull = allocating([&] { return hull_vertices(points.span()); });
  } catch (...) {
    failure = std::current_exception();
  }
  table.take().move_to(target);
  if (failure) std::rethrow_exception(failure);
  return hull;
}

}  // namespace

void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result) {
  const VARIANT& points_argument = examined(xyRangeArray);
  const int32_t rows = row_count(points_argument);

  Variant own_selection;  // where the table goes when there is no argument to hold it
  PointTable points;
  std::optional<std::vector<int32_t>> hull;  // when built beside the selection table
  if (is_missing(condRangeVector)) {
    // The caller's variable receives the table: condRangeVector is by reference.
    VARIANT& target = condRangeVector ? const_cast<VARIANT&>(examined(condRangeVector)) : own_selection.get();
    if (rows >= SelectionTableMaker::least_rows && (V_VT(&points_argument) & VT_ARRAY))
      hull = hull_beside_the_table(points_argument, rows, target, points);
    if (!hull) {
      selection_table(rows).move_to(target);
      GridCells points_cells(points_argument, rows, 2);
      points = all_points(points_cells, rows);
    }
  } else {
    GridCells flags(examined(condRangeVector), rows, 1);
    int32_t selected = 0;
    for (int32_t i = 1; i <= rows; ++i)
      if (flags.to_bool_null_as_false(i, 1)) ++selected;
    GridCells points_cells(points_argument, rows, 2);
    points = selected_points(points_cells, rows, flags, selected);
  }
  auto statement = [](auto&& step) { skipping(step); };
  const auto options = [&] { return options_of(order, ratio); };
  std::optional<VariantTable> outcome = hull ? outline<VariantOps>(points.span(), *hull, options, statement)
                                             : outline<VariantOps>(points.span(), options, statement);
  hand_over(outcome ? outcome->release() : Variant(), result);
}

void blended(VARIANT* polyxyRangeArray, LONG* order, VARIANT* result) {
  if (!order) raise(ErrorKind::TypeMismatch);
  int32_t value = *order;
  // The caller sees the increment also when a later step fails; only an
  // increment that overflows leaves the variable as it was.
  struct WriteBack {
    LONG* target;
    const int32_t& value;
    ~WriteBack() { *target = value; }
  } write_back{order, value};
  VariantTable curve = quorvel::blended<VariantOps>(examined(polyxyRangeArray), value);
  hand_over(curve.release(), result);
}

void distance(VARIANT* polyxyRangeArray, double* ratio, VARIANT* result) {
  if (!ratio) raise(ErrorKind::TypeMismatch);
  VariantTable scaled = quorvel::scaled<VariantOps>(examined(polyxyRangeArray), *ratio);
  hand_over(scaled.release(), result);
}

}  // namespace quorvel::worksheet
