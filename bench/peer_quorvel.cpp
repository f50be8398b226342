/*
 * Adapts hull_vertices to the PreparedHull interface; preparing stores only a view of the points,
 * so the caller's array must outlive the prepared object.
 */
#include "bench/hull_peers.h"
#include "geometry/hull.h"

namespace quorvel::bench {
namespace {

class QuorvelHull : public PreparedHull {
 public:
  explicit QuorvelHull(std::span<const Point> points) : points_(points) {}
  int64_t run() override { return static_cast<int64_t>(hull_vertices(points_).size()); }

 private:
  std::span<const Point> points_;
};

}  // namespace

HullPeer quorvel_peer() {
  return {"quorvel", [](std::span<const Point> points) -> std::unique_ptr<PreparedHull> {
            return std::make_unique<QuorvelHull>(points);
          }};
}

}  // namespace quorvel::bench
