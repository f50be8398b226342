#include "geometry/hull.h"

#include "geometry/error.h"

namespace quorvel {

std::vector<int32_t> hull_vertices(std::span<const Point> points) {
  if (points.empty()) raise(ErrorKind::SubscriptOutOfRange);
  raise(ErrorKind::OutOfMemory);  // the quickhull comes next
}

}  // namespace quorvel
