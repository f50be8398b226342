// The add-in's arguments, registered as `U`: a cell range arrives as a
// reference, anything else (an array constant, another function's result, a
// single value) as the value itself. They are read as the COM add-in reads
// the same arguments when Excel hands it a Range or a value:
//   - a reference is a Range: its row count is its (first area's) row count,
//     and its cells are read from its top-left cell wherever the rules read
//     them, beyond its last row or column included; the add-in reads that
//     block with one xlCoerce;
//   - an xltypeMulti is an array: its cells are its elements, and a cell
//     outside it is a subscript error;
//   - any other value is no grid: its row count and every cell access are a
//     type mismatch.
#pragma once

#include <cstdint>
#include <optional>

#include "worksheet/cell.h"
#include "xll/cells.h"
#include "xll/host.h"
#include "xll/xloper.h"

namespace quorvel::xll {

bool is_reference(const XLOPER12& argument) noexcept;
bool is_omitted(const XLOPER12& argument) noexcept;

// The row count the rules give a grid argument.
int32_t grid_rows(const XLOPER12& argument);

// rows x columns cells of a grid argument from its top-left cell, read once.
// For a reference the block is coerced as a whole; a block the host cannot
// give (cells beyond the sheet's edge among them) fails the call.
class GridArgument {
 public:
  GridArgument(const XLOPER12& argument, int32_t rows, int32_t columns);
  GridArgument(const GridArgument&) = delete;
  GridArgument& operator=(const GridArgument&) = delete;

  CellBlock& cells() noexcept { return cells_; }
  const CellBlock& cells() const noexcept { return cells_; }

 private:
  HostValue coerced_;
  CellBlock cells_;
};

// The closed polygon of Blended and distance, as the core's curve and
// scaling read it (worksheet/cell_ops.h): its rows less one are its
// vertices, read from one block of all its rows. Anything but a reference or
// an array is a type mismatch.
class PolygonBlock {
 public:
  explicit PolygonBlock(const XLOPER12& argument) : rows_(grid_rows(argument)), grid_(argument, rows_, 2) {}
  int32_t vertex_count() const;
  const CellBlock& cells(int32_t, int32_t) const noexcept { return grid_.cells(); }

 private:
  int32_t rows_;
  GridArgument grid_;
};

// An argument that is only converted (an order, a ratio), as the core reads
// it: a single value, or the value of a one-cell reference, as its cell; an
// omitted one as Missing; a larger reference, an array, or a cell the host
// cannot give as an Array cell, which no conversion takes (as no conversion
// takes a larger Range's value). A reference's cell is read into `storage`,
// which must outlive the cell.
worksheet::Cell option_cell(const XLOPER12& argument, HostValue& storage);

}  // namespace quorvel::xll
