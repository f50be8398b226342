// Boost.Geometry's convex_hull from a multi-point into a closed clockwise
// polygon, its default polygon type.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "bench/hull_peers.h"

namespace quorvel::bench {
namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostMultiPoint = bg::model::multi_point<BoostPoint>;
using BoostPolygon = bg::model::polygon<BoostPoint>;

class BoostGeometryHull : public PreparedHull {
 public:
  explicit BoostGeometryHull(std::span<const Point> points) {
    points_.reserve(points.size());
    for (const Point& p : points) points_.emplace_back(p.x, p.y);
  }

  int64_t run() override {
    BoostPolygon hull;
    bg::convex_hull(points_, hull);
    // The ring is closed: its last point repeats the first.
    const auto ring_size = static_cast<int64_t>(hull.outer().size());
    return ring_size > 0 ? ring_size - 1 : 0;
  }

 private:
  BoostMultiPoint points_;
};

}  // namespace

HullPeer boost_geometry_peer() {
  return {"boost_geometry", [](std::span<const Point> points) -> std::unique_ptr<PreparedHull> {
            return std::make_unique<BoostGeometryHull>(points);
          }};
}

}  // namespace quorvel::bench
