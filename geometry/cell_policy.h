// The cell policy the blended curve, the scaling and the closed hull polygon
// (blended.h, scaled.h, closed_polygon.h) are written over: how a grid
// argument's cells are read and what arithmetic a cell value takes part in.
// The worksheet layer's policy reads VARIANT cells with VARIANT arithmetic
// (worksheet/ole/variant_ops.h), the command-line tool's reads doubles
// (double_polygon.h); both run the same operations in the same order.
#pragma once

#include <concepts>
#include <cstdint>

namespace quorvel {

template <class Ops, class Grid>
concept CellPolicy = requires(const Grid& grid, typename Ops::Table& table,
                              const typename Ops::Value& value, int32_t index, double number) {
  // A cell value; Value{} is the empty value of a fresh result element,
  // which sum counts as 0.
  requires std::default_initializable<typename Ops::Value>;
  // The result: rows x 2 elements, rows and columns counted from 1.
  typename Ops::Table;
  // The row count less one of a closed polygon given as a grid.
  { Ops::vertex_count(grid) } -> std::same_as<int32_t>;
  // The reader of rows 1..rows of columns 1..columns of a grid for one
  // call, and the value of cell (row, column) through it.
  Ops::cells(grid, index, index);
  requires requires(decltype(Ops::cells(grid, index, index)) cells) {
    { Ops::cell(cells, index, index) } -> std::convertible_to<typename Ops::Value>;
  };
  // rows x 2, every element empty; rows < 1 fails with a subscript error.
  { Ops::make_table(index) } -> std::same_as<typename Ops::Table>;
  // True when make_table(rows) is sure to fail for its size, with the
  // out-of-memory error, before it asks for any memory.
  { Ops::table_too_large(index) } -> std::same_as<bool>;
  { Ops::product(value, number) } -> std::same_as<typename Ops::Value>;
  { Ops::sum(value, value) } -> std::same_as<typename Ops::Value>;
  { Ops::from_double(number) } -> std::same_as<typename Ops::Value>;
  { Ops::to_double(value) } -> std::same_as<double>;
  Ops::set(table, index, index, typename Ops::Value{});
  // Element (to, column) becomes a copy of element (from, column).
  Ops::copy_element(table, index, index, index);
};

// A policy whose results can be read again as grids: what it takes to smooth
// a polygon and then scale the curve.
template <class Ops>
concept TablePolicy = requires(typename Ops::Table& table) {
  Ops::grid(table);
  requires CellPolicy<Ops, std::remove_cvref_t<decltype(Ops::grid(table))>>;
};

}  // namespace quorvel
