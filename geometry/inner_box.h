// A box well inside the hull of a few points spread over a table, so that
// the points of the table strictly inside it can be left out before the
// hull is built (hull_vertices_beside() in hull.h decides whether that was
// sound; nothing here needs to be exact).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "geometry/point.h"

namespace quorvel {

// An axis-parallel box. The points strictly inside it have
// x_low < x < x_high and y_low < y < y_high.
struct Box {
  double x_low, x_high, y_low, y_high;
};

inline bool strictly_inside(const Box& box, const Point& p) {
  return box.x_low < p.x && p.x < box.x_high && box.y_low < p.y && p.y < box.y_high;
}

// Whether row `row` (counted from 1) of a table of `rows` stays when the
// points inside the box are left out: unless it is strictly inside; row 1
// and the last row always (the leftmost point's tie rules read them).
inline bool kept_beside(const Box& box, int64_t row, int64_t rows, const Point& p) {
  return !strictly_inside(box, p) || row == 1 || row == rows;
}

// The rows a box is looked for in: sampled_rows rows spread evenly over a
// table of `rows` (at least 2), from row 1 to the last; the k-th of them,
// k from 0, counted from 1.
inline constexpr int32_t sampled_rows = 1024;
inline int32_t sampled_row(int32_t k, int32_t rows) {
  return 1 + static_cast<int32_t>(int64_t{k} * (rows - 1) / (sampled_rows - 1));
}

// The largest box, centred on the points' mean and shaped like their
// bounding box, that fits inside their hull, shrunk a little; nothing when
// their hull has no inside (fewer than three points off one line) or a
// coordinate is not finite.
std::optional<Box> box_inside(std::span<const Point> sample);

}  // namespace quorvel
