#include "worksheet/functions.h"

#include <new>
#include <vector>

#include "geometry/blended.h"
#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/point.h"
#include "geometry/scaled.h"
#include "worksheet/grid.h"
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

// Stands in for a missing condRangeVector: rows 0..rows by columns 0..1,
// element (i, 1) true for every row i from 1; row 0 and column 0 empty.
Variant selection_table(int32_t rows) {
  SafeArray table = SafeArray::create(VT_VARIANT, {0, rows}, {0, 1});
  {
    const ArrayLock lock(table.get());
    for (int32_t i = 1; i <= rows; ++i)
      Variant::from_bool(true).move_to(*static_cast<VARIANT*>(lock.element(i, 1)));
  }
  return Variant::owning_array(table.release(), VT_VARIANT);
}

bool is_selected(const VARIANT& selection, int32_t row) {
  return to_bool_null_as_false(cell(selection, row, 1).get());
}

// The selected rows of the point argument, in row order. The flags are read
// twice: once to size the table, once to fill it.
std::vector<Point> selected_points(const VARIANT& points_argument, int32_t rows,
                                   const VARIANT& selection, int32_t selected) {
  std::vector<Point> points = allocating([&] { return std::vector<Point>(selected); });
  int32_t copied = 0;
  for (int32_t i = 1; i <= rows; ++i) {
    if (!is_selected(selection, i)) continue;
    // A flag that turned true since the count has no row in the table.
    if (copied == selected) raise(ErrorKind::SubscriptOutOfRange);
    Point& point = points[copied++];
    point.x = to_double(cell(points_argument, i, 1).get());
    point.y = to_double(cell(points_argument, i, 2).get());
  }
  // Nothing selected: there is no hull to build.
  if (copied == 0) raise(ErrorKind::SubscriptOutOfRange);
  return points;
}

// ---- the closed polygon and the options ----

VariantTable closed_polygon(const std::vector<Point>& points, const std::vector<int32_t>& hull) {
  const int32_t count = static_cast<int32_t>(hull.size());
  VariantTable polygon(count + 1);
  // From here on a failing statement is skipped.
  for (int32_t j = 1; j <= count; ++j) {
    skipping([&] { polygon.set(j, 1, Variant::from_double(points[hull[j - 1] - 1].x)); });
    skipping([&] { polygon.set(j, 2, Variant::from_double(points[hull[j - 1] - 1].y)); });
  }
  skipping([&] { polygon.copy_element(1, count + 1, 1); });
  skipping([&] { polygon.copy_element(1, count + 1, 2); });
  return polygon;
}

Variant blended_of(VARIANT& polygon, int32_t order) {
  LONG order_variable = order;
  Variant curve;
  blended(&polygon, &order_variable, curve.out());
  return curve;
}

Variant distance_of(VARIANT& polygon, double ratio) {
  double ratio_variable = ratio;
  Variant scaled;
  distance(&polygon, &ratio_variable, scaled.out());
  return scaled;
}

// Smooths and scales the closed polygon as order and ratio ask, in the skip
// mode: a failure of Blended or distance leaves the result empty.
Variant with_options(VariantTable& polygon, const VARIANT* order, const VARIANT* ratio) {
  Variant polygon_argument = Variant::referring_to_array(polygon.address(), VT_VARIANT);
  int32_t order_value = 0;
  double ratio_value = 0;
  Variant result;
  skipping([&] {
    if (!is_missing(order)) order_value = to_int32(*order);
  });
  if (is_missing(ratio)) {
    if (order_value == 0) return polygon.release();
    skipping([&] { result = blended_of(polygon_argument.get(), order_value); });
    return result;
  }
  skipping([&] { ratio_value = to_double(*ratio); });
  if (order_value == 0) {
    skipping([&] { result = distance_of(polygon_argument.get(), ratio_value); });
  } else {
    skipping([&] {
      Variant curve = blended_of(polygon_argument.get(), order_value);
      result = distance_of(curve.get(), ratio_value);
    });
  }
  return result;
}

}  // namespace

void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result) {
  const VARIANT& points_argument = examined(xyRangeArray);
  const int32_t rows = row_count(points_argument);

  Variant own_selection;  // where the table goes when there is no argument to hold it
  const VARIANT* selection = &examined(condRangeVector);
  int32_t selected = 0;
  if (is_missing(condRangeVector)) {
    // The caller's variable receives the table: condRangeVector is by reference.
    VARIANT& target = condRangeVector ? const_cast<VARIANT&>(*selection) : own_selection.get();
    selection_table(rows).move_to(target);
    selection = &target;
    selected = rows;
  } else {
    for (int32_t i = 1; i <= rows; ++i)
      if (is_selected(*selection, i)) ++selected;
  }

  const std::vector<Point> points = selected_points(points_argument, rows, *selection, selected);
  const std::vector<int32_t> hull = allocating([&] { return hull_vertices(points); });
  VariantTable polygon = closed_polygon(points, hull);
  hand_over(with_options(polygon, order, ratio), result);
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
