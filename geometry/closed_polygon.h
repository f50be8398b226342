// The closed polygon of a hull: its vertices in the order hull_vertices()
// gives them, vertex count + 1 rows, the last a copy of the first. Written
// over a table policy (value_policy.h), so that each caller makes it as a
// table of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/checked.h"
#include "geometry/point.h"
#include "geometry/value_policy.h"

namespace quorvel {

// `hull` holds 1-based rows of `points`.
template <TablePolicy Ops>
typename Ops::Table closed_polygon(std::span<const Point> points, const std::vector<int32_t>& hull) {
  const int32_t count = static_cast<int32_t>(hull.size());
  typename Ops::Table polygon = Ops::make_table(checked_add(count, 1));
  for (int32_t j = 1; j <= count; ++j) {
    const Point& vertex = points[static_cast<size_t>(hull[static_cast<size_t>(j) - 1]) - 1];
    Ops::set(polygon, j, 1, Ops::from_double(vertex.x));
    Ops::set(polygon, j, 2, Ops::from_double(vertex.y));
  }
  Ops::copy_element(polygon, 1, count + 1, 1);
  Ops::copy_element(polygon, 1, count + 1, 2);
  return polygon;
}

}  // namespace quorvel
