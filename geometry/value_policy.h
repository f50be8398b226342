// The value policy the blended curve, the scaling and the closed hull
// polygon (blended.h, scaled.h, closed_polygon.h) are written over: how a
// polygon's coordinates are read, what arithmetic they take part in, and
// the table a result is written into. The policy on doubles is
// double_polygon.h's; a caller whose coordinates are values of another kind
// (that may be empty, or null) gives its own, and every policy runs the same
// operations in the same order.
#pragma once

#include <concepts>
#include <cstdint>

namespace quorvel {

template <class Ops, class Polygon>
concept ValuePolicy = requires(const Polygon& polygon, typename Ops::Table& table,
                               const typename Ops::Value& value, int32_t index, double number) {
  // A coordinate; Value{} is the empty value of a fresh result element,
  // which sum counts as 0.
  requires std::default_initializable<typename Ops::Value>;
  // The result: rows x 2 elements, rows and columns counted from 1.
  typename Ops::Table;
  // The row count less one of a closed polygon (its last row repeats the
  // first).
  { Ops::vertex_count(polygon) } -> std::same_as<int32_t>;
  // The reader of rows 1..rows of columns 1..columns of a polygon for one
  // computation, and coordinate (row, column) through it (column 1 is x).
  Ops::reader(polygon, index, index);
  requires requires(decltype(Ops::reader(polygon, index, index)) reader) {
    { Ops::value(reader, index, index) } -> std::convertible_to<typename Ops::Value>;
  };
  // rows x 2, every element empty; rows < 1 fails (Failure::NoRows).
  { Ops::make_table(index) } -> std::same_as<typename Ops::Table>;
  // True when make_table(rows) is sure to fail for its size (exhausted
  // memory), before it asks for any memory.
  { Ops::table_too_large(index) } -> std::same_as<bool>;
  { Ops::product(value, number) } -> std::same_as<typename Ops::Value>;
  { Ops::sum(value, value) } -> std::same_as<typename Ops::Value>;
  { Ops::from_double(number) } -> std::same_as<typename Ops::Value>;
  { Ops::to_double(value) } -> std::same_as<double>;
  Ops::set(table, index, index, typename Ops::Value{});
  // Element (to, column) becomes a copy of element (from, column).
  Ops::copy_element(table, index, index, index);
};

// A policy whose results can be read again as polygons: what it takes to
// smooth a polygon and then scale the curve.
template <class Ops>
concept TablePolicy = requires(typename Ops::Table& table) {
  Ops::grid(table);
  requires ValuePolicy<Ops, std::remove_cvref_t<decltype(Ops::grid(table))>>;
};

}  // namespace quorvel
