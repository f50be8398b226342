// The tool's hull command: the closed hull polygon, smoothed and scaled on
// request, composed from the geometry on doubles. It gives the bits the
// worksheet function gives for the same numbers; where that function
// returns an empty value (its smoothing or scaling failed) the outline has
// no rows and names the error.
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
  std::optional<DoubleTable> rows;  // absent: the empty result
  std::optional<Error> emptied_by;
};

// The closed hull polygon alone: vertex count + 1 rows. Throws Error (no
// points, more vertices than the hull may have).
DoubleTable closed_hull(std::span<const Point> points);

// The polygon, smoothed with the blended curve when the order is not 0 (the
// order is the number of points inserted into each edge) and scaled about
// the mean of its vertices, or of the curve's, when a ratio is given. The
// failures of closed_hull() throw; a failing smoothing or scaling leaves
// the outline empty.
Outline hull_outline(std::span<const Point> points, const OutlineOptions& options);

}  // namespace quorvel
