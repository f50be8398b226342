#include "geometry/outline.h"

namespace quorvel {

DoubleTable closed_hull(std::span<const Point> points) {
  const std::vector<int32_t> hull = hull_vertices(points);
  auto run = [](auto&& step) { step(); };
  return closed_polygon<DoubleOps>(points, hull, run);
}

Outline hull_outline(std::span<const Point> points, const OutlineOptions& options) {
  Outline outline;
  // A step that fails leaves the result empty and names the error.
  auto statement = [&](auto&& step) {
    try {
      step();
    } catch (const Error& e) {
      outline.emptied_by = e;
    }
  };
  outline.rows = quorvel::outline<DoubleOps>(points, [&] { return options; }, statement);
  return outline;
}

}  // namespace quorvel
