// The convex hull of a point table.
//
// Output contract:
//   - the result lists row numbers of `points`, counted from 1 (row r is
//     points[r - 1]);
//   - the first row is the leftmost point: the first row in row order with
//     the least x, except that the last row wins when it holds the least x
//     and the first row lies strictly to its right;
//   - the order is clockwise with x to the right and y up: the vertices above
//     the line from the leftmost to the rightmost point from left to right,
//     then the rightmost point, then those below it from right to left;
//   - the first vertex is not repeated at the end;
//   - when all x are equal the result is the lowest and the highest point
//     (chosen by the same tie rules on y), or the one point when all coincide;
//   - points inside the hull, on its edges and duplicates of vertices are not
//     vertices, except that the leftmost and rightmost points always are, and
//     of several points equally far outside an edge the first in row order is.
//
// Failures (quorvel::Error):
//   - no points: SubscriptOutOfRange;
//   - a hull of more than 128 vertices: SubscriptOutOfRange (128 are fine);
//   - more rows than 32-bit row numbers can count: Overflow;
//   - memory exhausted: OutOfMemory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/inner_box.h"
#include "geometry/point.h"

namespace quorvel {

inline constexpr int32_t max_hull_vertices = 128;

//
// From 65,536 points on, the builder first leaves out the points
// strictly inside one box or a cross of two found from a sample of rows,
// where the sample shows that most would go, and then, for the rest of the
// rows, inside boxes found from the rows the first part kept; it keeps the
// hull of what stays only when it is certified to be the hull of all
// (hull_vertices_beside()); otherwise it builds the hull of every point.
// Either way the result is the one above.
std::vector<int32_t> hull_vertices(std::span<const Point> points);

// The hull of every point, never filtered: what hull_vertices() gives, for
// the benchmarks that weigh the filter.
std::vector<int32_t> hull_vertices_unfiltered(std::span<const Point> points);

// The filtered path alone, whatever the table's size: the hull when the
// filter is worth trying and its result is certified; nothing otherwise
// (also for fewer than 2 points). For tests and fuzzers: hull_vertices()
// decides when to take it. The failures are those of hull_vertices().
std::optional<std::vector<int32_t>> hull_vertices_filtered(std::span<const Point> points);

// The hull of a table from which rows holding points strictly inside
// one of the boxes of `left_out` were taken out, when it is sure to be the one hull_vertices()
// gives for the whole table: the same vertices in the same order, as rows of
// `kept`. Nothing when a point taken out might have changed it: the caller
// then builds the hull of the whole table. The rows kept stay in their
// order, and the first and the last row of the whole table are among them
// (the tie rules of the leftmost point read them): kept_beside() says which
// rows stay. The failures are those of
// hull_vertices().
std::optional<std::vector<int32_t>> hull_vertices_beside(std::span<const Point> kept, const Boxes& left_out);

}  // namespace quorvel
