// Worksheet cells as the add-in receives them (XLOPER12), read by the same
// rules as the COM add-in's cells: each cell stands for the VARIANT that
// Excel's Range.Value gives for it, and every conversion of anything but a
// plain number (or, for a flag, a boolean) goes through the worksheet
// layer's own conversions of that VARIANT.
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/error.h"
#include "worksheet/cell_reader.h"
#include "worksheet/cell_values.h"
#include "automation/holders.h"
#include "xll/xloper.h"

namespace quorvel::xll {

// The VARIANT Range.Value gives for a cell: a number as VT_R8, text as
// VT_BSTR, a boolean as VT_BOOL, an error as VT_ERROR 0x800A07D0 + code, a
// blank cell as VT_EMPTY. An omitted argument is VT_ERROR
// DISP_E_PARAMNOTFOUND, the missing marker.
automation::Variant cell_variant(const XLOPER12& cell);

// The VT_ERROR code Excel hands an Automation add-in for a worksheet error.
constexpr SCODE automation_error(int code) { return static_cast<SCODE>(0x800A07D0u + static_cast<unsigned>(code)); }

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
    return worksheet::to_double(cell_variant(cell).get());
  }
  std::optional<double> plain_number(int32_t row, int32_t column) const noexcept {
    const XLOPER12* cell = cells_ ? find(row, column) : nullptr;
    if (cell && cell->xltype == xltypeNum) return cell->val.num;
    return std::nullopt;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const {
    const XLOPER12& cell = at(row, column);
    if (cell.xltype == xltypeBool) return cell.val.xbool != 0;
    if (cell.xltype == xltypeNum) return cell.val.num != 0;
    return worksheet::to_bool_null_as_false(cell_variant(cell).get());
  }

  // The block as the array a caller hands the COM add-in: rows x columns
  // VARIANTs, bounds 1..rows and 1..columns.
  automation::Variant variant_array() const;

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

static_assert(worksheet::SampledCellReader<CellBlock>);

}  // namespace quorvel::xll
