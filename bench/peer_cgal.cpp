// CGAL's 2-D hulls with the kernel most programs use: exact predicates,
// inexact constructions.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/ch_akl_toussaint.h>
#include <CGAL/convex_hull_2.h>

#include <iterator>

#include "bench/hull_peers.h"

namespace quorvel::bench {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;

std::vector<CgalPoint> to_cgal(std::span<const Point> points) {
  std::vector<CgalPoint> converted;
  converted.reserve(points.size());
  for (const Point& p : points) converted.emplace_back(p.x, p.y);
  return converted;
}

enum class CgalAlgorithm { convex_hull_2, akl_toussaint };

// The algorithm is a template parameter because HullPeer::prepare is a plain function pointer with
// no room for a captured choice: each instantiation of prepare below is a separate function with
// its own address.
template <CgalAlgorithm algorithm>
class CgalHull : public PreparedHull {
 public:
  explicit CgalHull(std::span<const Point> points) : points_(to_cgal(points)) {}

  int64_t run() override {
    // The output starts empty in each run and grows through back_inserter, so its allocations are
    // part of what run does. points_ is only read, which lets run be repeated.
    std::vector<CgalPoint> hull;
    if constexpr (algorithm == CgalAlgorithm::convex_hull_2) {
      CGAL::convex_hull_2(points_.begin(), points_.end(), std::back_inserter(hull));
    } else {
      CGAL::ch_akl_toussaint(points_.begin(), points_.end(), std::back_inserter(hull));
    }
    // CGAL writes each extreme point once, without a closing copy of the first, so nothing is
    // subtracted here.
    return static_cast<int64_t>(hull.size());
  }

 private:
  std::vector<CgalPoint> points_;
};

template <CgalAlgorithm algorithm>
std::unique_ptr<PreparedHull> prepare(std::span<const Point> points) {
  return std::make_unique<CgalHull<algorithm>>(points);
}

}  // namespace

std::vector<HullPeer> cgal_peers() {
  return {{"cgal_convex_hull_2", prepare<CgalAlgorithm::convex_hull_2>},
          {"cgal_akl_toussaint", prepare<CgalAlgorithm::akl_toussaint>}};
}

}  // namespace quorvel::bench
