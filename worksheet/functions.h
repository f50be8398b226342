// The three worksheet functions on OLE Automation arguments, as the COM class
// serves them.
//
// Each takes its arguments as the type library declares them (every one by
// reference) and writes its result into *result, which the caller passes in
// initialised (VT_EMPTY) and owns afterwards. A failure throws:
//   - quorvel::Error for the kinds macro code knows (type mismatch, subscript
//     out of range, overflow, invalid use of null, division by zero, out of
//     memory);
//   - quorvel::automation::HostError (automation/host_error.h) when a call into the host
//     (a Range's property or default member, an object's default value)
//     fails, carrying the host's HRESULT and text; also for the rare OLE
//     Automation failure that no error kind describes (a locked array).
// *result is left empty on every failure. Nothing else escapes: the COM
// boundary catches these two and maps them to HRESULTs and error info.
// A null pointer for an optional argument counts as omitted; for a table, or
// for the order of Blended or the ratio of distance, it is a type mismatch.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/error.h"
#include "geometry/hull.h"
#include "geometry/point.h"
#include "worksheet/cell_reader.h"
#include "worksheet/grid.h"
#include "worksheet/automation_names.h"
#include "worksheet/point_table.h"
#include "worksheet/points_beside.h"

namespace quorvel::worksheet {

// =Quorvel(xyRangeArray, [condRangeVector], [order], [ratio]): the convex
// hull of the selected points as a closed polygon, smoothed and scaled on
// request. Omitted optional arguments arrive as VT_ERROR/DISP_E_PARAMNOTFOUND.
// A missing condRangeVector is replaced by the selection table it stands for.
void quorvel(VARIANT* xyRangeArray, VARIANT* condRangeVector, VARIANT* order, VARIANT* ratio,
             VARIANT* result);

// =Blended(PolyxyRangeArray, order): the closed interpolating curve. Adds 1
// to *order, also when a later step fails.
void blended(VARIANT* polyxyRangeArray, LONG* order, VARIANT* result);

// =distance(PolyxyRangeArray, ratio): the polygon scaled about the mean of
// its vertices. *ratio is only read.
void distance(VARIANT* polyxyRangeArray, double* ratio, VARIANT* result);

// ---- =Quorvel for front-ends that read the cells themselves ----
//
// The same steps on cell readers (cell_reader.h), for a host that hands its
// cells over in a form of its own and has no caller's variable to receive a
// selection table: none is made.

// Every row 1..rows of the point cells, as a missing selection selects them.
// No rows is a subscript error: there is no point.
template <CellReader Points>
PointTable all_points(Points& cells, int32_t rows) {
  if (rows <= 0) raise(ErrorKind::SubscriptOutOfRange);
  PointTable points = allocating([&] { return PointTable(rows); });
  for (int32_t i = 1; i <= rows; ++i) points[i - 1] = {cells.to_double(i, 1), cells.to_double(i, 2)};
  return points;
}
// The same for an Excel Range or an array, reading rows of doubles straight.
PointTable all_points(GridCells& cells, int32_t rows);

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
  if (copied == 0) raise(ErrorKind::SubscriptOutOfRange);
  // Rows whose flag turned false since the count stay at 0, as the table
  // was allocated.
  std::fill(points.begin() + copied, points.end(), Point{0, 0});
  return points;
}

// Everything from the point table on: the hull, the closed polygon, then
// order and ratio as the options step converts them, in the skip mode.
void quorvel_of_points(std::span<const Point> points, const VARIANT* order, const VARIANT* ratio,
                       VARIANT* result);
// The same from the hull of the points on.
void quorvel_of_hull(std::span<const Point> points, const std::vector<int32_t>& hull, const VARIANT* order,
                     const VARIANT* ratio, VARIANT* result);

// Quorvel over every row. From least_rows_to_leave_out rows on, the points
// well inside the hull are left out of the table as the cells are read
// (points_beside.h), and the hull of the rest is taken when it is sure to be
// the hull of all (hull_vertices_beside()); when it is not, the whole table
// is read again.
template <SampledCellReader Points>
void quorvel_of_all(Points& cells, int32_t rows, const VARIANT* order, const VARIANT* ratio, VARIANT* result) {
  if (rows >= least_rows_to_leave_out) {
    if (const std::optional<Box> box = inner_box_of(cells, rows)) {
      PointTable points = allocating([&] { return PointTable(rows); });
      const int32_t kept_rows = points_beside(cells, rows, *box, points);
      const std::span<const Point> kept = points.span().first(static_cast<size_t>(kept_rows));
      if (const auto hull = allocating([&] { return hull_vertices_beside(kept, *box); })) {
        quorvel_of_hull(kept, *hull, order, ratio, result);
        return;
      }
    }  // the table goes before the whole one is made
  }
  quorvel_of_points(all_points(cells, rows).span(), order, ratio, result);
}

// =Quorvel(xyRangeArray, [condRangeVector], [order], [ratio]) on `rows`
// point rows read through `points`, the selection through `flags` (null:
// condRangeVector is missing, every row is selected).
template <CellReader Points, CellReader Flags>
void quorvel_on_cells(int32_t rows, Points& points, Flags* flags, const VARIANT* order, const VARIANT* ratio,
                      VARIANT* result) {
  if constexpr (SampledCellReader<Points>) {
    if (!flags) {
      quorvel_of_all(points, rows, order, ratio, result);
      return;
    }
  }
  const PointTable table = flags ? selected_points(points, rows, *flags) : all_points(points, rows);
  quorvel_of_points(table.span(), order, ratio, result);
}

}  // namespace quorvel::worksheet
