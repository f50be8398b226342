// The side value on which every decision about a hull rests.
#pragma once

namespace quorvel {

// The side value of the point (kx, ky) against the directed edge from
// (ax, ay) with differences (dx, dy): twice the signed area of the triangle
// of the edge and the point, positive when the point lies left of the edge.
// The point's differences come first, then both products, then their
// difference; which rows a hull keeps depends on exactly these roundings.
// (The hull builder computes it two points at a time, lane by lane, the
// same operations in the same order: quickhull.h, Edge.)
inline double side_value(double ax, double ay, double dx, double dy, double kx, double ky) {
  return (ky - ay) * dx - (kx - ax) * dy;
}

}  // namespace quorvel
