// Worksheet cells as the add-in receives them (XLOPER12), handed to the
// worksheet core as its cells (worksheet/cell.h): a number, text, a boolean,
// an error value or a blank cell as themselves. Text is read as the COM
// add-in reads it, by OLE Automation's rules (worksheet/ole/cell_values.h),
// so both add-ins give the same answers.
#pragma once

#include <cstdint>
#include <optional>

#include "worksheet/error.h"
#include "worksheet/cell.h"
#include "worksheet/cell_reader.h"
#include "worksheet/cell_rules.h"
#include "worksheet/ole/cell_values.h"
#include "xll/xloper.h"

namespace quorvel::xll {

// The cell as the core reads it; its text stays the cell's.
worksheet::Cell core_cell(const XLOPER12& cell) noexcept;

// A block of cells, row-major as an xltypeMulti holds them, read from (1, 1)
// at its top-left: the cells of a reference (coerced over the cells the rules
// read) or of a value. A cell outside the block is a subscript error, as an
// array's; a block made for a value that is no grid refuses every cell with
// a type mismatch, as a single value refuses cell access.
class CellBlock {
 public:
  CellBlock(const XLOPER12* cells, int32_t rows, int32_t columns) noexcept
      : cells_(cells), rows_(rows), columns_(columns) {}
  static CellBlock not_a_grid() noexcept { return CellBlock(nullptr, -1, -1); }

  int32_t rows() const noexcept { return rows_; }
  int32_t columns() const noexcept { return columns_; }
  const XLOPER12& at(int32_t row, int32_t column) const {
    if (!cells_) raise(ErrorKind::TypeMismatch);
    const XLOPER12* cell = find(row, column);
    if (!cell) raise(ErrorKind::SubscriptOutOfRange);
    return *cell;
  }

  double to_double(int32_t row, int32_t column) const {
    const XLOPER12& cell = at(row, column);
    if (cell.xltype == xltypeNum) return cell.val.num;
    return worksheet::to_double(core_cell(cell), worksheet::ole_rules());
  }
  worksheet::Quantity quantity(int32_t row, int32_t column) const {
    return worksheet::quantity(core_cell(at(row, column)), worksheet::ole_rules());
  }
  std::optional<double> plain_number(int32_t row, int32_t column) const noexcept {
    const XLOPER12* cell = cells_ ? find(row, column) : nullptr;
    if (cell && cell->xltype == xltypeNum) return cell->val.num;
    return std::nullopt;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const {
    return worksheet::to_flag(core_cell(at(row, column)), worksheet::ole_rules());
  }

 private:
  // The cell, or null outside the block (cells_ must be set).
  const XLOPER12* find(int32_t row, int32_t column) const noexcept {
    // Unsigned: an index below 1 is far beyond the last.
    const uint32_t r = static_cast<uint32_t>(row) - 1;
    const uint32_t c = static_cast<uint32_t>(column) - 1;
    if (r >= static_cast<uint32_t>(rows_) || c >= static_cast<uint32_t>(columns_)) return nullptr;
    return &cells_[static_cast<size_t>(r) * static_cast<uint32_t>(columns_) + c];
  }

  const XLOPER12* cells_;
  int32_t rows_;
  int32_t columns_;
};

static_assert(worksheet::BulkCellReader<CellBlock>);

}  // namespace quorvel::xll
