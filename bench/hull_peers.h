// The convex hull implementations that the benchmarks compare. Each one is
// prepared once per point set, which converts the points into the
// implementation's own input type outside the timed region; `run` then builds
// the hull from that input, as a caller of the library would, and returns the
// number of hull vertices.
//
// Each library lives in its own translation unit (CGAL alone takes longer to
// compile than the rest together), and a library that the build does not find
// simply has no peer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "geometry/point.h"

namespace quorvel::bench {

class PreparedHull {
 public:
  virtual ~PreparedHull() = default;
  virtual int64_t run() = 0;
};

struct HullPeer {
  std::string name;
  std::unique_ptr<PreparedHull> (*prepare)(std::span<const Point> points);
};

// Ours: quorvel::hull_vertices on the points as they are.
HullPeer quorvel_peer();
HullPeer quorvel_unfiltered_peer();

// Defined only when the library was found (see bench/CMakeLists.txt).
HullPeer qhull_peer();                             // qh_new_qhull, "qhull"
std::vector<HullPeer> cgal_peers();                // convex_hull_2, ch_akl_toussaint
HullPeer boost_geometry_peer();                    // boost::geometry::convex_hull

// Every peer the build has, ours first.
std::vector<HullPeer> all_hull_peers();

}  // namespace quorvel::bench
