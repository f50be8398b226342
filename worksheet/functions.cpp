#include "worksheet/functions.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/blended.h"
#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/closed_polygon.h"
#include "geometry/point.h"
#include "geometry/scaled.h"
#include "worksheet/grid.h"
#include "worksheet/point_table.h"
#include "worksheet/selection_table.h"
#include "worksheet/automation_names.h"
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

// ---- points ----

// Every row of the point argument. An array whose rows start above 1 fails
// at its first cell before a table sized by its upper bound is asked for;
// row 1 then prepares the reader. `before_the_rules()` runs once,
// before the first cell that is not a double in memory, whose value may
// come from a call into an object; after row 1, rows whose cells are VT_R8
// VARIANTs side by side in memory, or doubles of a VT_R8 array, are copied
// straight.
template <class BeforeTheRules>
PointTable all_points(GridCells& cells, int32_t rows, BeforeTheRules&& before_the_rules) {
  if (rows <= 0) raise(ErrorKind::SubscriptOutOfRange);
  bool rules_reached = false;
  const auto read = [&](int32_t row, int32_t column) {
    const VARIANT* in_memory = cells.variants_in_column(column, row, row);
    const bool plain = (in_memory && V_VT(in_memory) == VT_R8) || cells.doubles_in_column(column, row, row);
    if (!plain && !std::exchange(rules_reached, true)) before_the_rules();
    return cells.to_double(row, column);
  };
  cells.check_index(1, 1);
  PointTable points = allocating([&] { return PointTable(rows); });
  points[0].x = read(1, 1);
  points[0].y = read(1, 2);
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
      point.x = read(i, 1);
      point.y = read(i, 2);
    }
  }
  return points;
}

// order and ratio as the options step takes them.
struct Options {
  int32_t order = 0;            // 0: no smoothing
  std::optional<double> ratio;  // none: no scaling
};

// Each conversion one statement of the skip mode: one that fails leaves the
// order 0 and the ratio 0.
Options options_of(const VARIANT* order, const VARIANT* ratio) {
  Options options;
  skipping([&] {
    if (!is_missing(order)) options.order = to_int32(*order);
  });
  if (!is_missing(ratio)) {
    double ratio_value = 0;
    skipping([&] { ratio_value = to_double(*ratio); });
    options.ratio = ratio_value;
  }
  return options;
}

// The result from the closed polygon on: the polygon itself, or its curve,
// or either scaled. Smoothing and scaling are statements of the skip mode:
// one that fails leaves the result empty, and no error leaves the function.
std::optional<VariantTable> options_applied(VariantTable polygon, const Options& options) {
  int32_t order = options.order;
  std::optional<VariantTable> result;
  if (!options.ratio) {
    if (order == 0) return polygon;
    skipping([&] { result = quorvel::blended<VariantOps>(VariantOps::grid(polygon), order); });
  } else if (order == 0) {
    skipping([&] { result = scaled<VariantOps>(VariantOps::grid(polygon), *options.ratio); });
  } else {
    // One statement: the curve is scaled only when both steps succeed.
    skipping([&] {
      VariantTable curve = quorvel::blended<VariantOps>(VariantOps::grid(polygon), order);
      result = scaled<VariantOps>(VariantOps::grid(curve), *options.ratio);
    });
  }
  return result;
}

// The result from the point table on, with the hull when it was built
// beforehand. Up to the closed polygon's allocation a failure leaves the
// function; then the skip mode begins. Filling the polygon cannot fail (its
// elements are doubles in VARIANTs it holds), and order and ratio are
// converted only now, as the steps come in turn.
void outline_into(std::span<const Point> points, const std::vector<int32_t>* built_hull, const VARIANT* order,
                  const VARIANT* ratio, VARIANT* result) {
  std::vector<int32_t> hull;
  if (!built_hull) hull = allocating([&] { return hull_vertices(points); });
  VariantTable polygon = closed_polygon<VariantOps>(points, built_hull ? *built_hull : hull);
  std::optional<VariantTable> outcome = options_applied(std::move(polygon), options_of(order, ratio));
  hand_over(outcome ? outcome->release() : Variant(), result);
}

// The points and their hull when the selection is missing and the points
// are an array: reading them and building the hull call into nothing but
// an object a cell may hold (its default member, for its value), so the
// selection table is made on another thread meanwhile. It reaches `target`
// before any such call and before any failure of theirs is raised, as it
// would have, made first; and a failure to make it comes first. So the
// caller sees what the order of one thread shows. Nothing when no thread
// could start: the caller then goes the usual way.
std::optional<std::vector<int32_t>> hull_beside_the_table(const VARIANT& points_argument, int32_t rows,
                                                           VARIANT& target, PointTable& points) {
  SelectionTableMaker table(rows);
  if (!table.started()) return std::nullopt;
  bool placed = false;
  const auto place_the_table = [&] {
    placed = true;
    table.take().move_to(target);
  };
  std::optional<std::vector<int32_t>> hull;
  std::exception_ptr failure;
  try {
    GridCells cells(points_argument, rows, 2);
    points = all_points(cells, rows, place_the_table);
    hull = allocating([&] { return hull_vertices(points.span()); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!placed) place_the_table();
  if (failure) std::rethrow_exception(failure);
  return hull;
}

}  // namespace

PointTable all_points(GridCells& cells, int32_t rows) {
  return all_points(cells, rows, [] {});
}

void quorvel_of_points(std::span<const Point> points, const VARIANT* order, const VARIANT* ratio,
                       VARIANT* result) {
  outline_into(points, nullptr, order, ratio, result);
}

void quorvel_of_hull(std::span<const Point> points, const std::vector<int32_t>& hull, const VARIANT* order,
                     const VARIANT* ratio, VARIANT* result) {
  outline_into(points, &hull, order, ratio, result);
}

void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result) {
  const VARIANT& points_argument = examined(xyRangeArray);
  const int32_t rows = row_count(points_argument);
  GridCells points_cells(points_argument, rows, 2);
  if (!is_missing(condRangeVector)) {
    GridCells flags(examined(condRangeVector), rows, 1);
    quorvel_on_cells(rows, points_cells, &flags, order, ratio, result);
    return;
  }
  // The caller's variable receives the table: condRangeVector is by reference.
  Variant own_selection;  // where the table goes when there is no argument to hold it
  VARIANT& target = condRangeVector ? const_cast<VARIANT&>(examined(condRangeVector)) : own_selection.get();
  if (rows >= SelectionTableMaker::least_rows && (V_VT(&points_argument) & VT_ARRAY)) {
    PointTable points;
    if (const auto hull = hull_beside_the_table(points_argument, rows, target, points)) {
      outline_into(points.span(), &*hull, order, ratio, result);
      return;
    }
  }
  selection_table(rows).move_to(target);
  quorvel_on_cells<GridCells, GridCells>(rows, points_cells, nullptr, order, ratio, result);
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
