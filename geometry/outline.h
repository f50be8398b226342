// The main worksheet function on plain numbers: the convex hull of the
// selected points as a closed polygon, smoothed and scaled on request.
//
// Contract (the same as the worksheet function's for numeric cells):
//   - the polygon lists the hull vertices as hull_vertices() orders them and
//     closes with a copy of its first row;
//   - an order other than 0 smooths it with the blended curve; the order is
//     the number of points inserted into each edge;
//   - a given ratio scales the polygon, or the smoothed curve, about the mean
//     of its vertices;
//   - failures before the polygon exists (no points, more than 128 vertices)
//     throw; a failing smoothing or scaling step instead leaves an empty
//     result, as the worksheet function returns an empty value, and names
//     the error that emptied it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "geometry/double_polygon.h"
#include "geometry/error.h"
#include "geometry/point.h"

namespace quorvel {

struct OutlineOptions {
  std::optional<int32_t> order;  // absent: no smoothing, as 0
  std::optional<double> ratio;   // absent: no scaling
};

struct Outline {
  std::optional<DoubleTable> rows;    // absent: the empty result
  std::optional<Error> emptied_by;
};

// The closed hull polygon alone: vertex count + 1 rows.
DoubleTable closed_hull(std::span<const Point> points);

Outline hull_outline(std::span<const Point> points, const OutlineOptions& options);

}  // namespace quorvel
