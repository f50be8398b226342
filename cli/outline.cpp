/*
 * Builds the outline in stages: the hull's vertices, the closed polygon made from them, then
 * smoothing and scaling as the options ask, smoothing first.
 */
#include "cli/outline.h"

#include <utility>
#include <vector>

#include "geometry/blended.h"
#include "geometry/closed_polygon.h"
#include "geometry/hull.h"
#include "geometry/scaled.h"

namespace quorvel {

DoubleTable closed_hull(std::span<const Point> points) {
  const std::vector<int32_t> hull = allocating([&] { return hull_vertices(points); });
  return closed_polygon<DoubleOps>(points, hull);
}

Outline hull_outline(std::span<const Point> points, const OutlineOptions& options) {
  // Stays outside the try block, so that its errors reach the caller instead of ending up in
  // emptied_by.
  DoubleTable polygon = closed_hull(points);
  int32_t order = options.order.value_or(0);
  Outline outline;
  try {
    if (!options.ratio) {
      outline.rows = order == 0 ? std::move(polygon) : blended<DoubleOps>(polygon, order);
    } else if (order == 0) {
      outline.rows = scaled<DoubleOps>(polygon, *options.ratio);
    } else {
      const DoubleTable curve = blended<DoubleOps>(polygon, order);
      outline.rows = scaled<DoubleOps>(curve, *options.ratio);
    }
  } catch (const Error& e) {
    // rows is assigned only after the last step succeeds, so a failed scaling leaves no smoothed
    // curve behind.
    outline.emptied_by = e;
  }
  return outline;
}

}  // namespace quorvel
