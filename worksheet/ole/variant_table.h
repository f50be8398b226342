// The COM add-in's results, built where the caller receives them: rows x 2
// VARIANTs with bounds 1..rows and 1..2, every element empty when allocated
// (the shape of a closed polygon or curve), a result table of the core
// (worksheet/cell_ops.h) whose elements are written and read as
// Quantities: a number as VT_R8, a date as VT_DATE, null as VT_NULL.
#pragma once

#include <cstdint>

#include "worksheet/cell.h"
#include "worksheet/ole/automation_names.h"

namespace quorvel::worksheet {

class VariantTable {
 public:
  // rows below 1 fails with a subscript error, a size that cannot be had
  // with the out-of-memory error.
  explicit VariantTable(int32_t rows);
  // True when a table of `rows` rows is beyond what an array can hold.
  static bool too_large(int32_t rows) noexcept;

  int32_t rows() const noexcept { return rows_; }
  // Element (row, column); an index outside the table is a subscript error.
  Quantity get(int32_t row, int32_t column) const;
  void set(int32_t row, int32_t column, Quantity value);

  // The table as a VT_ARRAY | VT_VARIANT value; the table is empty after.
  Variant release() noexcept;

 private:
  VARIANT& at(int32_t row, int32_t column) const;

  int32_t rows_;
  SafeArray array_;
};

}  // namespace quorvel::worksheet
