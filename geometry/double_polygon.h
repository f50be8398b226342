// The blended curve and the scaling on plain doubles: the instantiation the
// geometry's tests and the benchmarks use. It performs the same double
// operations in the same order as every other value policy does on numbers,
// so its results have the same bits.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "geometry/blended.h"
#include "geometry/point.h"
#include "geometry/scaled.h"
#include "geometry/two_column_table.h"

namespace quorvel {

// One element of a result: a double, or nothing until written (all-zero
// bytes).
class DoubleElement {
 public:
  DoubleElement& operator=(double value) {
    value_ = value;
    present_ = true;
    return *this;
  }
  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  double operator*() const { return value_; }
  double value_or(double fallback) const { return present_ ? value_ : fallback; }

 private:
  double value_ = 0;
  bool present_ = false;
};

// A rows x 2 result whose elements start unwritten. Only a blended curve of
// a single row keeps unwritten elements.
using DoubleTable = TwoColumnTable<DoubleElement>;

// The value policy (value_policy.h) on doubles.
struct DoubleOps {
  using Value = double;
  using Table = DoubleTable;

  // A closed polygon given as points (rows 1..size, the last repeating the
  // first), or a result table read as a grid.
  static int32_t vertex_count(std::span<const Point> polygon);
  static int32_t vertex_count(const DoubleTable& polygon) { return polygon.rows() - 1; }
  // Doubles in memory need no reader of their own: the grid serves.
  static std::span<const Point> reader(std::span<const Point> polygon, int32_t, int32_t) {
    return polygon;
  }
  static const DoubleTable& reader(const DoubleTable& polygon, int32_t, int32_t) { return polygon; }
  static double value(std::span<const Point> polygon, int32_t r, int32_t c) {
    if (r < 1 || static_cast<size_t>(r) > polygon.size() || c < 1 || c > 2)
      fail(Failure::OutsideTable);
    const Point& p = polygon[static_cast<size_t>(r) - 1];
    return c == 1 ? p.x : p.y;
  }
  static double value(const DoubleTable& polygon, int32_t r, int32_t c) {
    return polygon.at(r, c).value_or(0.0);
  }

  static Table make_table(int32_t rows) { return DoubleTable(rows); }
  // The elements of any table of 32-bit rows fit a 64-bit size; calloc
  // answers for a 32-bit one.
  static bool table_too_large(int32_t) { return false; }
  static double product(double value, double factor) { return value * factor; }
  static double sum(double a, double b) { return a + b; }
  static double from_double(double value) { return value; }
  static double to_double(double value) { return value; }
  static void set(Table& table, int32_t r, int32_t c, double value) { table.at(r, c) = value; }
  static void copy_element(Table& table, int32_t from, int32_t to, int32_t c) {
    table.at(to, c) = table.at(from, c);
  }
  // A result read as the grid of the next step.
  static const DoubleTable& grid(const Table& table) { return table; }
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

static_assert(ValuePolicy<DoubleOps, std::span<const Point>>);
static_assert(TablePolicy<DoubleOps>);

}  // namespace quorvel
