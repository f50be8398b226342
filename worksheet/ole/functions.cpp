#include "worksheet/ole/functions.h"

#include <exception>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/hull.h"
#include "geometry/point.h"
#include "worksheet/error.h"
#include "worksheet/functions.h"
#include "worksheet/ole/cell_values.h"
#include "worksheet/ole/grid.h"
#include "worksheet/ole/selection_table.h"
#include "worksheet/ole/variant_table.h"
#include "worksheet/outline.h"
#include "worksheet/point_table.h"

namespace quorvel::worksheet {
namespace {

void hand_over(std::optional<VariantTable> table, VARIANT* result) {
  if (!result) return;
  Variant value = table ? table->release() : Variant();
  value.move_to(*result);
}

Cell option_cell(const VARIANT* argument) noexcept {
  return is_missing(argument) ? Cell::missing() : cell_of(*argument);
}

// Every row of the point argument. An array whose rows start above 1 fails
// at its first cell before a table sized by its upper bound is asked for;
// row 1 then prepares the reader. `before_the_rules()` runs once,
// before the first cell that is not a double in memory, whose value may
// come from a call into an object; after row 1, rows whose cells are VT_R8
// VARIANTs side by side in memory, or doubles of a VT_R8 array, are copied
// straight.
template <class BeforeTheRules>
PointTable all_points_of_grid(GridCells& cells, int32_t rows, BeforeTheRules&& before_the_rules) {
  if (rows <= 0) raise(Failure::NoPoints);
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

// The points and their hull when the selection is missing and the points
// are an array: reading them and building the hull call into nothing but
// an object a cell may hold (its default member, for its value), so the
// selection table is made on another thread meanwhile. It reaches `target`
// before any such call and before any failure of theirs is raised, as it
// would have, made first; and a failure to make it comes first. So the
// caller sees what the order of one thread shows. Nothing when no thread
// could start: the caller then goes the usual way.
std::optional<std::vector<int32_t>> hull_while_the_table_is_made(const VARIANT& points_argument, int32_t rows,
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
    points = all_points_of_grid(cells, rows, place_the_table);
    hull = allocating([&] { return hull_vertices(points.span()); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!placed) place_the_table();
  if (failure) std::rethrow_exception(failure);
  return hull;
}

// The main function on its arguments, failures of the geometry included.
void quorvel_on_arguments(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
                          VARIANT* result) {
  const VARIANT& points_argument = examined(xyRangeArray);
  const int32_t rows = row_count(points_argument);
  GridCells points_cells(points_argument, rows, 2);
  const Cell order_cell = option_cell(order);
  const Cell ratio_cell = option_cell(ratio);
  if (!is_missing(condRangeVector)) {
    GridCells flags(examined(condRangeVector), rows, 1);
    hand_over(worksheet::quorvel<VariantTable>(rows, points_cells, &flags, order_cell, ratio_cell, ole_rules()),
              result);
    return;
  }
  // The caller's variable receives the table: condRangeVector is by reference.
  Variant own_selection;  // where the table goes when there is no argument to hold it
  VARIANT& target = condRangeVector ? const_cast<VARIANT&>(examined(condRangeVector)) : own_selection.get();
  if (rows >= SelectionTableMaker::least_rows && (V_VT(&points_argument) & VT_ARRAY)) {
    PointTable points;
    if (const auto hull = hull_while_the_table_is_made(points_argument, rows, target, points)) {
      hand_over(outline_of_hull<VariantTable>(points.span(), *hull, order_cell, ratio_cell, ole_rules()), result);
      return;
    }
  }
  selection_table(rows).move_to(target);
  const PointTable points = all_points_of_grid(points_cells, rows, [] {});
  hand_over(outline_of_points<VariantTable>(points.span(), order_cell, ratio_cell, ole_rules()), result);
}

}  // namespace

void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result) {
  in_worksheet_terms([&] { quorvel_on_arguments(xyRangeArray, condRangeVector, order, ratio, result); });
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
  hand_over(worksheet::blended<VariantTable>(PolygonArgument(examined(polyxyRangeArray)), value), result);
}

void distance(VARIANT* polyxyRangeArray, double* ratio, VARIANT* result) {
  if (!ratio) raise(ErrorKind::TypeMismatch);
  hand_over(worksheet::distance<VariantTable>(PolygonArgument(examined(polyxyRangeArray)), *ratio), result);
}

}  // namespace quorvel::worksheet
