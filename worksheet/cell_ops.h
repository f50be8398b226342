// The value policy (geometry/value_policy.h) the core runs the blended curve,
// the scaling and the closed hull polygon on: cells read through a
// front-end's reader as Quantities (cell.h), results as ResultTables.
//
// A polygon grid is what the curve and the scaling read: its vertex count
// (the row count less one) and a reader of its rows 1..vertex count,
// columns 1..2, whose quantity(row, column) reads one cell. A ResultTable
// is read again through TableGrid, as the main function passes its polygon
// on to the curve and the curve on to the scaling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "geometry/point.h"
#include "geometry/value_policy.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/result_table.h"

namespace quorvel::worksheet {

template <class Grid>
concept PolygonGrid = requires(const Grid& grid, int32_t rows) {
  { grid.vertex_count() } -> std::same_as<int32_t>;
  requires requires(decltype(grid.cells(rows, rows)) cells, int32_t row, int32_t column) {
    { cells.quantity(row, column) } -> std::same_as<Quantity>;
  };
};

// What a result table (ResultTable, or a front-end's own) offers: rows x 2
// elements counted from 1, empty when made; a table of rows below 1 fails
// with a subscript error, one that cannot be had with the out-of-memory
// error.
template <class Table>
concept ResultTableLike = requires(Table& table, const Table& read, int32_t index, Quantity value) {
  Table(index);
  { Table::too_large(index) } -> std::same_as<bool>;
  { read.rows() } -> std::same_as<int32_t>;
  { read.get(index, index) } -> std::same_as<Quantity>;
  table.set(index, index, value);
};

// A result read as the grid of the next step.
template <ResultTableLike Table>
class TableGrid {
 public:
  explicit TableGrid(const Table& table) noexcept : table_(table) {}
  int32_t vertex_count() const { return table_.rows() - 1; }
  const TableGrid& cells(int32_t, int32_t) const noexcept { return *this; }
  Quantity quantity(int32_t row, int32_t column) const { return table_.get(row, column); }

 private:
  const Table& table_;
};

// A closed polygon given as points in memory, its last point repeating its
// first (the tool's input, a test's table).
class PointGrid {
 public:
  explicit PointGrid(std::span<const Point> points) noexcept : points_(points) {}
  int32_t vertex_count() const { return static_cast<int32_t>(points_.size()) - 1; }
  const PointGrid& cells(int32_t, int32_t) const noexcept { return *this; }
  Quantity quantity(int32_t row, int32_t column) const {
    if (row < 1 || static_cast<size_t>(row) > points_.size() || column < 1 || column > 2)
      raise(ErrorKind::SubscriptOutOfRange);
    const Point& p = points_[static_cast<size_t>(row) - 1];
    return Quantity::of(column == 1 ? p.x : p.y);
  }

 private:
  std::span<const Point> points_;
};

// No limit on a result's size but memory's.
struct AnySize {
  static bool too_large(int32_t) noexcept { return false; }
};

// The policy on result tables of type ResultTableType.
// `Limit::too_large(rows)` is true when the front-end could not hand a
// result of `rows` rows to its host whatever memory is free (the COM
// add-in's SAFEARRAY); such a result fails with the out-of-memory error
// before anything is asked for.
template <ResultTableLike ResultTableType = ResultTable, class Limit = AnySize>
struct CellOps {
  using Value = Quantity;
  using Table = ResultTableType;

  template <PolygonGrid Grid>
  static int32_t vertex_count(const Grid& grid) {
    return grid.vertex_count();
  }
  template <PolygonGrid Grid>
  static decltype(auto) reader(const Grid& grid, int32_t rows, int32_t columns) {
    return grid.cells(rows, columns);
  }
  template <class Cells>
  static Quantity value(Cells&& cells, int32_t row, int32_t column) {
    return cells.quantity(row, column);
  }
  static Table make_table(int32_t rows) {
    if (table_too_large(rows)) raise(Failure::MemoryExhausted);
    return Table(rows);
  }
  static bool table_too_large(int32_t rows) { return Table::too_large(rows) || Limit::too_large(rows); }
  static Quantity product(Quantity value, double factor) { return worksheet::product(value, factor); }
  static Quantity sum(Quantity left, Quantity right) { return worksheet::sum(left, right); }
  static Quantity from_double(double value) { return Quantity::of(value); }
  static double to_double(Quantity value) { return worksheet::to_double(value); }
  static void set(Table& table, int32_t row, int32_t column, Quantity value) { table.set(row, column, value); }
  static void copy_element(Table& table, int32_t from, int32_t to, int32_t column) {
    table.set(to, column, table.get(from, column));
  }
  static TableGrid<Table> grid(const Table& table) { return TableGrid<Table>(table); }
};

static_assert(ValuePolicy<CellOps<>, TableGrid<ResultTable>>);
static_assert(TablePolicy<CellOps<>>);

}  // namespace quorvel::worksheet
