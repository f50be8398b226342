#include "geometry/outline.h"

#include "geometry/hull.h"

namespace quorvel {

DoubleTable closed_hull(std::span<const Point> points) {
  const std::vector<int32_t> vertices = hull_vertices(points);
  const int32_t count = static_cast<int32_t>(vertices.size());
  DoubleTable polygon(count + 1);
  for (int32_t j = 1; j <= count; ++j) {
    const Point& p = points[static_cast<size_t>(vertices[j - 1]) - 1];
    polygon.at(j, 1) = p.x;
    polygon.at(j, 2) = p.y;
  }
  DoubleOps::copy_row(polygon, 1, count + 1);
  return polygon;
}

Outline hull_outline(std::span<const Point> points, const OutlineOptions& options) {
  DoubleTable polygon = closed_hull(points);
  int32_t order = options.order.value_or(0);
  try {
    if (!options.ratio) {
      if (order == 0) return {std::move(polygon), std::nullopt};
      return {blended<DoubleOps>(polygon, order), std::nullopt};
    }
    if (order == 0) return {scaled<DoubleOps>(polygon, *options.ratio), std::nullopt};
    return {scaled<DoubleOps>(blended<DoubleOps>(polygon, order), *options.ratio), std::nullopt};
  } catch (const Error& e) {
    return {std::nullopt, e};
  }
}

}  // namespace quorvel
