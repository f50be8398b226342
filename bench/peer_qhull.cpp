// Qhull through its reentrant C interface, the way a program embeds it: a
// fresh qhT per hull, the input as one array of interleaved coordinates.
#include <cstdio>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "bench/hull_peers.h"

namespace quorvel::bench {
namespace {

class QhullHull : public PreparedHull {
 public:
  explicit QhullHull(std::span<const Point> points) {
    coordinates_.reserve(points.size() * 2);
    for (const Point& p : points) {
      coordinates_.push_back(p.x);
      coordinates_.push_back(p.y);
    }
  }

  int64_t run() override {
    qhT state;
    qhT* qh = &state;
    qh_zero(qh, stderr);
    char options[] = "qhull";  // the hull alone, no output
    const int exit_code = qh_new_qhull(qh, 2, static_cast<int>(coordinates_.size() / 2), coordinates_.data(),
                                       False, options, nullptr, stderr);
    const int64_t vertices = exit_code == 0 ? qh->num_vertices : -1;
    qh_freeqhull(qh, !qh_ALL);
    int long_bytes_left = 0;
    int long_blocks_left = 0;
    qh_memfreeshort(qh, &long_bytes_left, &long_blocks_left);
    return vertices;
  }

 private:
  std::vector<coordT> coordinates_;
};

}  // namespace

HullPeer qhull_peer() {
  return {"qhull", [](std::span<const Point> points) -> std::unique_ptr<PreparedHull> {
            return std::make_unique<QhullHull>(points);
          }};
}

}  // namespace quorvel::bench
