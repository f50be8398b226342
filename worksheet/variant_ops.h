// The cell policy that runs the blended curve and the scaling (geometry/
// blended.h, geometry/scaled.h) on grid arguments: cells read by the
// worksheet rules, values that are VARIANTs, VARIANT arithmetic, and results
// that are two-dimensional arrays of VARIANT, ready to hand to the caller.
#pragma once

#include <cstdint>

#include "worksheet/grid.h"
#include "worksheet/variant.h"

namespace quorvel::worksheet {

// rows x 2 VARIANTs with bounds 1..rows and 1..2, every element empty when
// allocated: the shape of a closed polygon or curve.
class VariantTable {
 public:
  // rows below 1 fails with a subscript error, a size that cannot be had
  // with the out-of-memory error.
  explicit VariantTable(int32_t rows);

  int32_t rows() const noexcept { return rows_; }
  // Element (row, column); an index outside the table is a subscript error.
  // The pointer stays valid while the table lives and is not resized.
  VARIANT& at(int32_t row, int32_t column);
  void set(int32_t row, int32_t column, Variant value);
  // Element (to, column) becomes a VARIANT copy of element (from, column).
  void copy_element(int32_t from, int32_t to, int32_t column);
  // Row `to` becomes a VARIANT copy of row `from`, column by column.
  void copy_row(int32_t from, int32_t to);

  // The address a VT_BYREF | VT_ARRAY | VT_VARIANT argument refers to.
  SAFEARRAY** address() noexcept { return array_.address(); }
  // The table as a VT_ARRAY | VT_VARIANT value; the table is empty after.
  Variant release() noexcept;

 private:
  int32_t rows_;
  SafeArray array_;
};

struct VariantOps {
  using Value = Variant;
  using Table = VariantTable;

  static int32_t vertex_count(const VARIANT& polygon) { return worksheet::vertex_count(polygon); }
  static Variant cell(const VARIANT& polygon, int32_t row, int32_t column) {
    return worksheet::cell(polygon, row, column);
  }
  static Table make_table(int32_t rows) { return VariantTable(rows); }
  static Variant product(const Variant& value, double factor) {
    return worksheet::product(value.get(), factor);
  }
  static Variant sum(const Variant& left, const Variant& right) {
    return worksheet::sum(left.get(), right.get());
  }
  static Variant from_double(double value) { return Variant::from_double(value); }
  static double to_double(const Variant& value) { return worksheet::to_double(value.get()); }
  static void set(Table& table, int32_t row, int32_t column, Variant value) {
    table.set(row, column, std::move(value));
  }
  static void copy_row(Table& table, int32_t from, int32_t to) { table.copy_row(from, to); }
};

}  // namespace quorvel::worksheet
