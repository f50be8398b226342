// The main worksheet function's composition: the convex hull of the selected
// points as a closed polygon, smoothed and scaled on request. Written once,
// over a cell policy whose results read back as grids (cell_policy.h), and
// instantiated for doubles here (the command-line tool) and for VARIANTs in
// the worksheet layer (worksheet/functions.cpp).
//
// Contract:
//   - the polygon lists the hull vertices as hull_vertices() orders them and
//     closes with a copy of its first row;
//   - an order other than 0 smooths it with the blended curve; the order is
//     the number of points inserted into each edge;
//   - a given ratio scales the polygon, or the smoothed curve, about the mean
//     of its vertices;
//   - failures before the polygon exists (no points, more than 128 vertices)
//     throw; from the polygon's allocation on, every step runs as one
//     statement of the caller's `statement(step)`, which abandons a step that
//     fails (the worksheet function's skip mode). A failing smoothing or
//     scaling step thus leaves no result, as the worksheet function returns
//     an empty value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/blended.h"
#include "geometry/cell_policy.h"
#include "geometry/double_polygon.h"
#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/point.h"
#include "geometry/scaled.h"

namespace quorvel {

struct OutlineOptions {
  std::optional<int32_t> order;  // absent: no smoothing, as 0
  std::optional<double> ratio;   // absent: no scaling
};

// The closed polygon of the hull's vertices, vertex count + 1 rows: one
// statement per element, then one per element of the closing row.
template <TablePolicy Ops, class Statement>
typename Ops::Table closed_polygon(std::span<const Point> points, const std::vector<int32_t>& hull,
                                   Statement& statement) {
  const int32_t count = static_cast<int32_t>(hull.size());
  typename Ops::Table polygon = Ops::make_table(checked_add(count, 1));
  const auto vertex = [&](int32_t j) -> const Point& {
    return points[static_cast<size_t>(hull[static_cast<size_t>(j) - 1]) - 1];
  };
  for (int32_t j = 1; j <= count; ++j) {
    statement([&] { Ops::set(polygon, j, 1, Ops::from_double(vertex(j).x)); });
    statement([&] { Ops::set(polygon, j, 2, Ops::from_double(vertex(j).y)); });
  }
  statement([&] { Ops::copy_element(polygon, 1, count + 1, 1); });
  statement([&] { Ops::copy_element(polygon, 1, count + 1, 2); });
  return polygon;
}

// The whole function from the hull's vertices, hull_vertices(points), on.
// `resolve_options()` gives the order and the ratio; it runs once the closed
// polygon exists, as the worksheet function converts its optional arguments
// only then.
template <TablePolicy Ops, class Options, class Statement>
std::optional<typename Ops::Table> outline(std::span<const Point> points, const std::vector<int32_t>& hull,
                                           Options&& resolve_options, Statement&& statement) {
  typename Ops::Table polygon = closed_polygon<Ops>(points, hull, statement);
  const OutlineOptions options = resolve_options();
  int32_t order = options.order.value_or(0);
  std::optional<typename Ops::Table> result;
  if (!options.ratio) {
    if (order == 0) return polygon;
    statement([&] { result = blended<Ops>(Ops::grid(polygon), order); });
    return result;
  }
  const double ratio = *options.ratio;
  if (order == 0) {
    statement([&] { result = scaled<Ops>(Ops::grid(polygon), ratio); });
  } else {
    // One statement: the curve is scaled only when both steps succeed.
    statement([&] {
      typename Ops::Table curve = blended<Ops>(Ops::grid(polygon), order);
      result = scaled<Ops>(Ops::grid(curve), ratio);
    });
  }
  return result;
}

// The whole function.
template <TablePolicy Ops, class Options, class Statement>
std::optional<typename Ops::Table> outline(std::span<const Point> points, Options&& resolve_options,
                                           Statement&& statement) {
  const std::vector<int32_t> hull = allocating([&] { return hull_vertices(points); });
  return outline<Ops>(points, hull, std::forward<Options>(resolve_options), std::forward<Statement>(statement));
}

// ---- on doubles ----

struct Outline {
  std::optional<DoubleTable> rows;    // absent: the empty result
  std::optional<Error> emptied_by;
};

// The closed hull polygon alone: vertex count + 1 rows.
DoubleTable closed_hull(std::span<const Point> points);

// The outline, naming the error that emptied it.
Outline hull_outline(std::span<const Point> points, const OutlineOptions& options);

}  // namespace quorvel
