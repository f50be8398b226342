/*
 * Adapts the two hull builders to HullPeer: preparing stores only a view, so each run() reads the
 * caller's points directly and calls the builder again.
 */
#include "bench/hull_peers.h"
#include "geometry/hull.h"

namespace quorvel::bench {
namespace {

// The builder as callers get it (hull_vertices), or without its filter.
template <bool filtered>
class QuorvelHull : public PreparedHull {
 public:
  explicit QuorvelHull(std::span<const Point> points) : points_(points) {}
  int64_t run() override {
    return static_cast<int64_t>((filtered ? hull_vertices(points_) : hull_vertices_unfiltered(points_)).size());
  }

 private:
  // Not owned: the caller's array must outlive this object and must not be reallocated.
  std::span<const Point> points_;
};

}  // namespace

HullPeer quorvel_peer() {
  // The lambda captures nothing, so it converts to the plain function pointer in HullPeer.
  return {"quorvel", [](std::span<const Point> points) -> std::unique_ptr<PreparedHull> {
            return std::make_unique<QuorvelHull<true>>(points);
          }};
}

HullPeer quorvel_unfiltered_peer() {
  return {"quorvel_unfiltered", [](std::span<const Point> points) -> std::unique_ptr<PreparedHull> {
            return std::make_unique<QuorvelHull<false>>(points);
          }};
}

}  // namespace quorvel::bench
