// Worksheet cells as the add-in receives them (XLOPER12), handed to the
// worksheet core as its cells (worksheet/cell.h): a number, text, a boolean,
// an error value or a blank cell as themselves. Text is read as the COM
// add-in reads it, by OLE Automation's rules (worksheet/ole/cell_values.h),
// so both add-ins give the same answers.
#pragma once

#include <cstdint>
#include <optional>

#include "worksheet/cell.h"
#include "worksheet/cell_reader.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/grid_kind.h"
#include "worksheet/ole/cell_values.h"
#include "xll/xloper.h"

namespace quorvel::xll {

// The cell as the core reads it; its text stays the cell's.
worksheet::Cell core_cell(const XLOPER12& cell) noexcept;

// A block of cells, row-major as an xltypeMulti holds them, read from (1, 1)
// at its top-left: the cells of a reference (coerced over the cells the rules
// read) or of an array; which cells may be read is the core's rule for the
// kind (worksheet/grid_kind.h).
class CellBlock {
 public:
  CellBlock(worksheet::GridKind kind, const XLOPER12* cells, int32_t rows, int32_t columns) noexcept
      : kind_(kind), cells_(cells), rows_(rows), columns_(columns) {}
  // What a single value holds: no cell at all.
  static CellBlock of_a_value() noexcept { return CellBlock(worksheet::GridKind::Value, nullptr, 0, 0); }

  int32_t rows() const noexcept { return rows_; }
  int32_t columns() const noexcept { return columns_; }
  const XLOPER12& at(int32_t row, int32_t column) const {
    worksheet::check_cell(kind_, rows_, columns_, row, column);
    return *find(row, column);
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
    if (!worksheet::in_block(rows_, columns_, row, column)) return std::nullopt;
    const XLOPER12& cell = *find(row, column);
    if (cell.xltype == xltypeNum) return cell.val.num;
    return std::nullopt;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const {
    return worksheet::to_flag(core_cell(at(row, column)), worksheet::ole_rules());
  }

 private:
  // The cell, which lies in the block.
  const XLOPER12* find(int32_t row, int32_t column) const noexcept {
    return &cells_[static_cast<size_t>(row - 1) * static_cast<uint32_t>(columns_) + static_cast<uint32_t>(column - 1)];
  }

  worksheet::GridKind kind_;
  const XLOPER12* cells_;
  int32_t rows_;
  int32_t columns_;
};

static_assert(worksheet::BulkCellReader<CellBlock>);

}  // namespace quorvel::xll
