// The blended curve and the scaling on plain doubles: the instantiation the
// command-line tool, the benchmarks and the native tests use. It performs the
// same double operations in the same order as the worksheet functions do on
// numeric cells, so its results are bit-identical to theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/blended.h"
#include "geometry/point.h"
#include "geometry/scaled.h"

namespace quorvel {

// A rows x 2 result whose elements start empty, as a fresh VARIANT array's do.
// Only a blended curve of a single row keeps empty elements.
class DoubleTable {
 public:
  explicit DoubleTable(int32_t rows);
  int32_t rows() const { return rows_; }
  const std::optional<double>& at(int32_t r, int32_t c) const { return cells_[index(r, c)]; }
  std::optional<double>& at(int32_t r, int32_t c) { return cells_[index(r, c)]; }

 private:
  size_t index(int32_t r, int32_t c) const;
  int32_t rows_;
  std::vector<std::optional<double>> cells_;
};

struct DoubleOps {
  using Value = double;
  using Table = DoubleTable;

  // A closed polygon given as points (rows 1..size, the last repeating the
  // first), or a result table read as a grid.
  static int32_t vertex_count(std::span<const Point> polygon);
  static int32_t vertex_count(const DoubleTable& polygon) { return polygon.rows() - 1; }
  static double cell(std::span<const Point> polygon, int32_t r, int32_t c);
  static double cell(const DoubleTable& polygon, int32_t r, int32_t c);

  static Table make_table(int32_t rows) { return DoubleTable(rows); }
  static double product(double cell, double factor) { return cell * factor; }
  static double sum(double a, double b) { return a + b; }
  static double from_double(double value) { return value; }
  static double to_double(double value) { return value; }
  static void add_to(Table& table, int32_t r, int32_t c, double addend) {
    std::optional<double>& element = table.at(r, c);
    element = element.value_or(0.0) + addend;
  }
  static void set(Table& table, int32_t r, int32_t c, double value) { table.at(r, c) = value; }
  static void copy_row(Table& table, int32_t from, int32_t to) {
    table.at(to, 1) = table.at(from, 1);
    table.at(to, 2) = table.at(from, 2);
  }
};

inline DoubleTable blended(std::span<const Point> polygon, int32_t& order) {
  return blended<DoubleOps>(polygon, order);
}
inline DoubleTable scaled(std::span<const Point> polygon, double ratio) {
  return scaled<DoubleOps>(polygon, ratio);
}
inline DoubleTable scaled(const DoubleTable& polygon, double ratio) {
  return scaled<DoubleOps>(polygon, ratio);
}

}  // namespace quorvel
