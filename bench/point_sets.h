// Seeded point sets for the hull benchmarks. The same kind and size always
// give the same points, so every implementation is timed on identical input.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "geometry/point.h"

namespace quorvel::bench {

enum class PointSetKind {
  square,      // uniform in the unit square: a small hull, few points near it
  gaussian,    // standard normal in x and y: a smaller hull, a long thin tail
  circle,      // points_on_circle on the unit circle, the rest inside them
  near_edges,  // a 120-gon's vertices, every other point within 1e-9 inside its edges
  polygon128,  // 128 vertices on the unit circle, the rest uniform in a disc of radius 0.9
};

inline constexpr PointSetKind all_point_set_kinds[] = {PointSetKind::square, PointSetKind::gaussian,
                                                       PointSetKind::circle, PointSetKind::near_edges,
                                                       PointSetKind::polygon128};

// The hull of the circle set is exactly these points.
inline constexpr int points_on_circle = 120;

std::string_view point_set_name(PointSetKind kind);

// `size` points of the given kind, in a shuffled row order (for the circle
// set the circle points are spread among the inner ones, not listed first).
std::vector<Point> make_point_set(PointSetKind kind, size_t size);

}  // namespace quorvel::bench
