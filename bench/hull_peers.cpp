/*
 * Joins the two peers that are in every build with those whose macro is defined; without it the
 * call, which would not link, is compiled out.
 */
#include "bench/hull_peers.h"

namespace quorvel::bench {

std::vector<HullPeer> all_hull_peers() {
  std::vector<HullPeer> peers{quorvel_peer(), quorvel_unfiltered_peer()};
#ifdef QUORVEL_BENCH_WITH_QHULL
  peers.push_back(qhull_peer());
#endif
#ifdef QUORVEL_BENCH_WITH_CGAL
  for (HullPeer& peer : cgal_peers()) peers.push_back(std::move(peer));
#endif
#ifdef QUORVEL_BENCH_WITH_BOOST_GEOMETRY
  peers.push_back(boost_geometry_peer());
#endif
  return peers;
}

}  // namespace quorvel::bench
