// Boxes well inside the hull of a few points spread over a table, so that
// the points of the table strictly inside them can be left out before the
// hull is built (hull_vertices_beside() in hull.h decides whether that was
// sound; nothing here needs to be exact).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point.h"

namespace quorvel {

// An axis-parallel box. The points strictly inside it have
// x_low < x < x_high and y_low < y < y_high.
struct Box {
  double x_low, x_high, y_low, y_high;
};

// Written with & and | rather than && and ||, here and below, so that the
// test has no branches: which points are inside cannot be predicted.
inline bool strictly_inside(const Box& box, const Point& p) {
  return (box.x_low < p.x) & (p.x < box.x_high) & (box.y_low < p.y) & (p.y < box.y_high);
}

// The points left out: those strictly inside any of a few boxes. One box,
// or two that cross, a wide one and a tall one, which together fill more of
// a round hull than any one box can; and those of a second stage of the
// pass, found from the rows the first stage kept (hull.cpp).
inline constexpr int max_boxes = 4;
struct Boxes {
  std::array<Box, max_boxes> box{};
  int count = 0;

  Boxes() = default;
  Boxes(const Box& one) : box{one}, count(1) {}  // NOLINT: one box is a set of boxes
  Boxes(const Box& wide, const Box& tall) : box{wide, tall}, count(2) {}

  std::span<const Box> all() const { return {box.data(), static_cast<size_t>(count)}; }

  // These boxes and `more`; false, and nothing added, when they do not fit.
  bool add(const Boxes& more) {
    if (count + more.count > max_boxes) return false;
    for (const Box& b : more.all()) box[static_cast<size_t>(count++)] = b;
    return true;
  }
};

inline bool strictly_inside(const Boxes& boxes, const Point& p) {
  bool inside = false;
  for (const Box& box : boxes.all()) inside |= strictly_inside(box, p);
  return inside;
}

// Whether row `row` (counted from 1) of a table of `rows` stays when the
// points inside the boxes are left out: unless it is strictly inside; row 1
// and the last row always (the leftmost point's tie rules read them).
inline bool kept_beside(const Boxes& boxes, int64_t row, int64_t rows, const Point& p) {
  return !strictly_inside(boxes, p) | (row == 1) | (row == rows);
}

// The rows boxes are looked for in: `count` rows (at least 2) spread evenly
// over a table of `rows` (at least 2), from row 1 to the last; the k-th of
// them, k from 0, counted from 1. A reader samples sampled_rows rows; the
// builder more of a larger table (hull.cpp), where a tighter box saves
// more than the sample costs.
inline constexpr int32_t sampled_rows = 1024;
inline int32_t sampled_row(int32_t k, int32_t rows, int32_t count = sampled_rows) {
  return 1 + static_cast<int32_t>(int64_t{k} * (rows - 1) / (count - 1));
}

// Where to look for the boxes: the sample's mean, the half sides of its
// bounding box, and its hull measured from the mean in those half sides
// (counter-clockwise); nothing when the hull has no inside (fewer than three
// points off one line) or a coordinate is not finite, and nothing when more
// than `most_to_sort` points lie outside the polygon of the sample's
// extremes in eight directions: the hull's edges are then crowded, and
// sorting them costs more than boxes inside would save.
struct SampleHull {
  Point mean;
  double half_width, half_height;
  std::vector<Point> hull;
};
std::optional<SampleHull> sample_hull(std::span<const Point> sample, size_t most_to_sort);

// A hull whose vertices are given clockwise, as hull_vertices() lists them,
// framed by its bounding box, about `centre` in the place of the mean, or
// else the bounding box's centre (boxes about it reach the sides of a
// square hull, where a sample's mean lies a little off the middle). Nothing
// when a coordinate is not finite or the hull has no inside; a centre
// outside the hull gives no box (box_inside()).
std::optional<SampleHull> framed_hull(std::span<const Point> clockwise, std::optional<Point> centre = {});

// The largest box centred on the mean whose half sides are in the ratio
// width : height of the bounding box's, that fits inside the hull, shrunk a
// little; nothing when none fits.
std::optional<Box> box_inside(const SampleHull& sample, double width, double height);

// The box shaped like the bounding box (width = height = 1 above).
std::optional<Box> box_inside(std::span<const Point> sample);

}  // namespace quorvel
