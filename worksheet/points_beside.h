// Reading a large point table without the points well inside its hull.
//
// Most points of a large table lie well inside its hull and can never be
// vertices. Boxes inside the hull of a sample of rows are found first (the
// builder's own choice, geometry/leave_out.h); then every cell is read as
// all_points() reads it, all in the same order, so the same cell fails
// first, but the points strictly inside the boxes are not written to the
// table. hull_vertices_beside() (geometry/hull.h) decides
// whether the hull of what is left is the hull of all.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "geometry/hull.h"
#include "geometry/inner_box.h"
#include "geometry/leave_out.h"
#include "geometry/point.h"
#include "worksheet/cell_reader.h"
#include "worksheet/point_table.h"

namespace quorvel::worksheet {

inline constexpr int32_t max_shared_parts = 2;

// How a front-end has work done on other threads: processors() says how
// many may run, and a Meanwhile made from a work object has it done on
// another thread while the caller goes on, done for sure once the Meanwhile
// is gone. OneThread does everything on the calling thread.
struct OneThread {
  static int32_t processors() noexcept { return 1; }
  struct Meanwhile {
    template <class Work>
    explicit Meanwhile(Work& work) noexcept {
      work();
    }
  };
};

// Boxes inside the hull of rows spread evenly over the table, from those
// that hold plain numbers (reading them converts nothing and cannot fail);
// none where leaving out the points inside them is not worth it.
template <BulkCellReader Points>
std::optional<Boxes> boxes_of(const Points& cells, int32_t rows) {
  std::array<Point, sampled_rows> sample;
  size_t taken = 0;
  for (int32_t k = 0; k < sampled_rows; ++k) {
    const int32_t row = sampled_row(k, rows);
    const std::optional<double> x = cells.plain_number(row, 1);
    const std::optional<double> y = cells.plain_number(row, 2);
    if (x && y) sample[taken++] = {*x, *y};
  }
  return boxes_to_leave_out(std::span<const Point>(sample.data(), taken));
}

// Rows first..last of a table of `rows`, those kept written from `into` on.
// The number written. (Every point is stored and only the count decides
// whether it stays: which points stay is not predictable enough for a
// branch.)
template <CellReader Points>
int32_t rows_beside(Points& cells, int32_t first, int32_t last, int32_t rows, const Boxes& boxes, Point* into) {
  int32_t kept = 0;
  for (int32_t i = first; i <= last; ++i) {
    const Point p{cells.to_double(i, 1), cells.to_double(i, 2)};
    into[kept] = p;
    kept += kept_beside(boxes, i, rows, p);
  }
  return kept;
}

// The same for rows of plain numbers only, up to the first row that holds
// anything else: it converts nothing and calls into nothing, so it may run
// on another thread.
struct PlainRows {
  int32_t next_row;  // the first row not read
  int32_t kept;
};
template <BulkCellReader Points>
PlainRows plain_rows_beside(const Points& cells, int32_t first, int32_t last, int32_t rows, const Boxes& boxes,
                            Point* into) noexcept {
  int32_t kept = 0;
  for (int32_t i = first; i <= last; ++i) {
    const std::optional<double> x = cells.plain_number(i, 1);
    const std::optional<double> y = cells.plain_number(i, 2);
    if (!x || !y) return {i, kept};
    const Point p{*x, *y};
    into[kept] = p;
    kept += kept_beside(boxes, i, rows, p);
  }
  return {last + 1, kept};
}

// Every row of the table beside the boxes, in row order, into `points` (room
// for all rows). With `shared`, the rows are cut into as many parts as there
// are processors, up to max_shared_parts: other threads read the plain
// numbers of every part but the first meanwhile, and the calling thread
// reads the first and then, part by part, on from where the other thread's
// reading stopped. So every cell that is not a plain number is read on the
// calling thread, in row order. The number of rows kept.
template <class Concurrency, BulkCellReader Points>
int32_t points_beside(Points& cells, int32_t rows, const Boxes& boxes, bool shared, PointTable& points) {
  const int32_t parts = shared ? std::min(Concurrency::processors(), max_shared_parts) : 1;
  if (parts <= 1) return rows_beside(cells, 1, rows, rows, boxes, points.begin());
  // Part p holds rows first..last and is written from row `first`'s place.
  struct Part {
    const Points* cells;
    const Boxes* boxes;
    int32_t rows, first, last;
    Point* into;
    PlainRows read;
    void operator()() noexcept { read = plain_rows_beside(*cells, first, last, rows, *boxes, into); }
  };
  std::array<Part, max_shared_parts> part;
  for (int32_t p = 0; p < parts; ++p) {
    const int32_t first = 1 + static_cast<int32_t>(int64_t{rows} * p / parts);
    const int32_t last = static_cast<int32_t>(int64_t{rows} * (p + 1) / parts);
    part[p] = {&cells, &boxes, rows, first, last, points.begin() + (first - 1), {first, 0}};
  }
  int32_t kept = 0;
  {
    std::array<std::optional<typename Concurrency::Meanwhile>, max_shared_parts> pool;
    for (int32_t p = 1; p < parts; ++p) pool[p].emplace(part[p]);
    kept = rows_beside(cells, 1, part[0].last, rows, boxes, points.begin());
  }
  for (int32_t p = 1; p < parts; ++p) {
    Part& later = part[p];
    const int32_t n = later.read.kept + rows_beside(cells, later.read.next_row, later.last, rows, boxes,
                                                    later.into + later.read.kept);
    std::memmove(points.begin() + kept, later.into, static_cast<size_t>(n) * sizeof(Point));
    kept += n;
  }
  return kept;
}

}  // namespace quorvel::worksheet
