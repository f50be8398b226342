/*
 * Gives the point count less one, so an empty span yields -1.
 */
#include "geometry/double_polygon.h"

namespace quorvel {

int32_t DoubleOps::vertex_count(std::span<const Point> polygon) {
  return static_cast<int32_t>(polygon.size()) - 1;
}

}  // namespace quorvel
