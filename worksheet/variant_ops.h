// The cell policy that runs the blended curve, the scaling and the closed
// hull polygon (geometry/blended.h, scaled.h, closed_polygon.h) on grid
// arguments: cells read by the worksheet rules, one reader per argument and
// call, values that are VARIANTs, VARIANT arithmetic, and results that are
// two-dimensional arrays of VARIANT, ready to hand to the caller.
#pragma once

#include <cstdint>

#include "geometry/cell_policy.h"
#include "worksheet/grid.h"
#include "worksheet/automation_names.h"

namespace quorvel::worksheet {

// rows x 2 VARIANTs with bounds 1..rows and 1..2, every element empty when
// allocated: the shape of a closed polygon or curve.
class VariantTable {
 public:
  // rows below 1 fails with a subscript error, a size that cannot be had
  // with the out-of-memory error.
  explicit VariantTable(int32_t rows);
  // True when a table of `rows` rows is beyond what an array can hold.
  static bool too_large(int32_t rows) noexcept;

  int32_t rows() const noexcept { return rows_; }
  // Element (row, column); an index outside the table is a subscript error.
  // The pointer stays valid while the table lives and is not resized.
  VARIANT& at(int32_t row, int32_t column);
  void set(int32_t row, int32_t column, Variant value);
  // Element (to, column) becomes a VARIANT copy of element (from, column).
  void copy_element(int32_t from, int32_t to, int32_t column);

  // The address a VT_BYREF | VT_ARRAY | VT_VARIANT argument refers to.
  SAFEARRAY** address() noexcept { return array_.address(); }
  // The table as a VT_ARRAY | VT_VARIANT value; the table is empty after.
  Variant release() noexcept;

 private:
  int32_t rows_;
  SafeArray array_;
};

// The cell policy (geometry/cell_policy.h) on grid arguments. A grid is a
// VARIANT as the caller passed it, or a Variant the function made.
struct VariantOps {
  using Value = Variant;
  using Table = VariantTable;

  static int32_t vertex_count(const VARIANT& polygon) { return worksheet::vertex_count(polygon); }
  static int32_t vertex_count(const Variant& polygon) { return vertex_count(polygon.get()); }
  static GridCells cells(const VARIANT& polygon, int32_t rows, int32_t columns) {
    return GridCells(polygon, rows, columns);
  }
  static GridCells cells(const Variant& polygon, int32_t rows, int32_t columns) {
    return GridCells(polygon.get(), rows, columns);
  }
  static Variant cell(GridCells& cells, int32_t row, int32_t column) {
    return cells.cell(row, column);
  }
  static Table make_table(int32_t rows) { return VariantTable(rows); }
  static bool table_too_large(int32_t rows) { return VariantTable::too_large(rows); }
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
  static void copy_element(Table& table, int32_t from, int32_t to, int32_t column) {
    table.copy_element(from, to, column);
  }
  // The table as a grid argument: VT_BYREF | VT_ARRAY | VT_VARIANT referring
  // to it, as the main function passes its polygon on.
  static Variant grid(Table& table) {
    return Variant::referring_to_array(table.address(), VT_VARIANT);
  }
};

static_assert(CellPolicy<VariantOps, VARIANT>);
static_assert(TablePolicy<VariantOps>);

}  // namespace quorvel::worksheet
