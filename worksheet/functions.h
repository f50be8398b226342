// The three worksheet functions over a front-end's cells: the argument rules
// that are not the host's own, the selection, the large-table strategy and
// the compositions. A front-end reads its arguments into cell readers
// (cell_reader.h) and polygon grids (cell_ops.h), calls these, and hands the
// ResultTable (or its absence: an empty result) to its host.
//
// Failures throw quorvel::Error of the kinds macro code knows
// (macro_errors.h), or the front-end's HostFailure for a failed call into
// its host; the main function throws only up to its closed polygon.
//
// How a large table is read, decided here and nowhere else:
//
// | path                  | taken when                                        | why                                   |
// |-----------------------|---------------------------------------------------|---------------------------------------|
// | cell by cell          | always possible; selections, small tables, cells  | the rules read each cell once, in row |
// |                       | only the host can read (a Range without a block)  | order, so the same cell fails first   |
// | boxes left out, read  | a BulkCellReader, no selection, from              | most points of a large table lie well |
// |                       | least_rows_to_leave_out rows, where the sample    | inside the hull: fewer to keep and to |
// |                       | shows most points inside (boxes_to_leave_out())   | sort; tested as the builder tests it  |
// | shared reading        | the boxes left out, from least_rows_to_share rows,    | the reading is bound by memory: two   |
// |                       | a front-end with threads (Concurrency)            | threads read the rows in half the time|
//
// Every other table's hull is built by hull_vertices(), which leaves out the
// points inside such boxes by itself where that is worth it (geometry/
// hull.h): the tool's, the selections', and the COM add-in's, which reads
// its arrays and Range blocks cell by cell, copying doubles in memory
// straight, and from 65,536 rows of an array makes the selection table it
// writes back on a thread of its own meanwhile (worksheet/ole/functions.cpp):
// that table must reach the caller's variable before any cell's object is
// asked for its value, so its reading stays its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/hull.h"
#include "geometry/point.h"
#include "worksheet/cell.h"
#include "worksheet/cell_ops.h"
#include "worksheet/cell_reader.h"
#include "worksheet/error.h"
#include "worksheet/outline.h"
#include "worksheet/point_table.h"
#include "worksheet/points_beside.h"

namespace quorvel::worksheet {

// Below this many rows a table is read cell by cell: a sample costs more
// than it saves.
inline constexpr int32_t least_rows_to_leave_out = 4096;
// From this many rows on, a front-end with threads reads the later half on
// another one.
inline constexpr int32_t least_rows_to_share = 1 << 16;

// Every row 1..rows of the point cells, as a missing selection selects them.
// No rows is a subscript error: there is no point.
template <CellReader Points>
PointTable all_points(Points& cells, int32_t rows) {
  if (rows <= 0) raise(Failure::NoPoints);
  PointTable points = allocating([&] { return PointTable(rows); });
  for (int32_t i = 1; i <= rows; ++i) points[i - 1] = {cells.to_double(i, 1), cells.to_double(i, 2)};
  return points;
}

// The rows whose flag is true, in row order. The flags are read twice: once
// to size the table, once to fill it; the cells of rows not selected are
// never read. Nothing selected is a subscript error.
template <CellReader Points, CellReader Flags>
PointTable selected_points(Points& cells, int32_t rows, Flags& flags) {
  int32_t selected = 0;
  for (int32_t i = 1; i <= rows; ++i)
    if (flags.to_bool_null_as_false(i, 1)) ++selected;
  PointTable points;
  if (selected > 0) points = allocating([&] { return PointTable(selected); });
  int32_t copied = 0;
  for (int32_t i = 1; i <= rows; ++i) {
    if (!flags.to_bool_null_as_false(i, 1)) continue;
    // A flag that turned true since the count has no row in the table.
    if (copied == selected) raise(ErrorKind::SubscriptOutOfRange);
    Point& point = points[copied++];
    point.x = cells.to_double(i, 1);
    point.y = cells.to_double(i, 2);
  }
  if (copied == 0) raise(ErrorKind::SubscriptOutOfRange, ErrorCause::NoRowSelected);
  // Rows whose flag turned false since the count stay at 0, as the table
  // was allocated.
  std::fill(points.begin() + copied, points.end(), Point{0, 0});
  return points;
}

// Quorvel over every row of a reader whose cells are in memory: from
// least_rows_to_leave_out rows on, the points well inside the hull are left
// out as the cells are read, and the hull of the rest is taken when it is
// sure to be the hull of all (hull_vertices_beside()); when it is not, the
// whole table is read again and its hull built without the builder's own
// filter, which would mostly try the same sample's boxes again.
template <class Table, class Limit, class Concurrency, BulkCellReader Points>
std::optional<Table> quorvel_of_all(Points& cells, int32_t rows, const Cell& order, const Cell& ratio,
                                          const HostRules& rules) {
  if (rows >= least_rows_to_leave_out) {
    if (const std::optional<Boxes> boxes = boxes_of(cells, rows)) {
      PointTable points = allocating([&] { return PointTable(rows); });
      const int32_t kept_rows =
          points_beside<Concurrency>(cells, rows, *boxes, rows >= least_rows_to_share, points);
      const std::span<const Point> kept = points.span().first(static_cast<size_t>(kept_rows));
      if (const auto hull = allocating([&] { return hull_vertices_beside(kept, *boxes); }))
        return outline_of_hull<Table, Limit>(kept, *hull, order, ratio, rules);
    }  // the table goes before the whole one is made
  }
  const PointTable points = all_points(cells, rows);
  const std::vector<int32_t> hull = allocating([&] { return hull_vertices_unfiltered(points.span()); });
  return outline_of_hull<Table, Limit>(points.span(), hull, order, ratio, rules);
}

// =Quorvel(xyRangeArray, [condRangeVector], [order], [ratio]) on `rows`
// point rows read through `points`, the selection through `flags` (null:
// condRangeVector is missing, every row is selected), order and ratio as
// cells (CellKind::Missing when omitted) converted by `rules`. None: the
// empty result. Results are Tables checked against Limit (cell_ops.h); the
// rows go to other threads as Concurrency allows (points_beside.h).
template <class Table = ResultTable, class Limit = AnySize, class Concurrency = OneThread, CellReader Points,
          CellReader Flags>
std::optional<Table> quorvel(int32_t rows, Points& points, Flags* flags, const Cell& order, const Cell& ratio,
                                   const HostRules& rules) {
  return in_worksheet_terms([&]() -> std::optional<Table> {
    if constexpr (BulkCellReader<Points>) {
      if (!flags) return quorvel_of_all<Table, Limit, Concurrency>(points, rows, order, ratio, rules);
    }
    const PointTable table = flags ? selected_points(points, rows, *flags) : all_points(points, rows);
    return outline_of_points<Table, Limit>(table.span(), order, ratio, rules);
  });
}

// =Blended(PolyxyRangeArray, order): the closed interpolating curve. Adds 1
// to `order`, also when a later step fails.
template <class Table = ResultTable, class Limit = AnySize, PolygonGrid Grid>
Table blended(const Grid& polygon, int32_t& order) {
  return in_worksheet_terms([&] { return quorvel::blended<CellOps<Table, Limit>>(polygon, order); });
}

// =distance(PolyxyRangeArray, ratio): the polygon scaled about the mean of
// its vertices.
template <class Table = ResultTable, class Limit = AnySize, PolygonGrid Grid>
Table distance(const Grid& polygon, double ratio) {
  return in_worksheet_terms([&] { return quorvel::scaled<CellOps<Table, Limit>>(polygon, ratio); });
}

}  // namespace quorvel::worksheet
