#include "geometry/hull.h"

#include "geometry/error.h"
#include "geometry/quickhull.h"

namespace quorvel {
namespace {

using quickhull::Extremes;
using quickhull::find_extremes;

// The plain hull: no split is watched.
struct NoCertificate {
  bool first_split(const Extremes&, const Point&, double, double, const quickhull::FirstSplit&) const {
    return true;
  }
  bool split(const Point&, const Point&, const Point&, const quickhull::PairSplit&) const { return true; }
};

// All points share one x: the lowest and the highest point, or the one point
// when they coincide.
std::vector<int32_t> single_column(std::span<const Point> points) {
  const Extremes by_y = find_extremes(points, [](const Point& p) { return p.y; });
  return allocating([&] {
    if (by_y.high == by_y.low) return std::vector<int32_t>{by_y.low_row};
    return std::vector<int32_t>{by_y.low_row, by_y.high_row};
  });
}

}  // namespace

std::vector<int32_t> hull_vertices(std::span<const Point> points) {
  quickhull::check_size(points);
  // One row is its own hull. Answered first because a NaN coordinate defeats
  // the equality tests of the single-column case, and the row would be
  // listed as both the leftmost and the rightmost point.
  if (points.size() == 1) return allocating([] { return std::vector<int32_t>{1}; });
  const Extremes by_x = find_extremes(points, [](const Point& p) { return p.x; });
  if (by_x.high == by_x.low) return single_column(points);
  const NoCertificate none;
  return *quickhull::Quickhull<NoCertificate>(points, none).run(by_x);
}

}  // namespace quorvel
