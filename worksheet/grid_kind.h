// The kinds of table argument a worksheet function receives, and what they
// allow: a reference to cells (a Range), whose cells are read from its
// top-left cell, to the right of and below it included, where the front-end
// can read them; an array (an array constant, another function's result),
// whose cells outside it do not exist; and a single value, which is no table.
#pragma once

#include <cstdint>

namespace quorvel::worksheet {

enum class GridKind { Reference, Array, Value };

// The row count of a table argument of `rows` rows: a single value has none
// (a type mismatch).
int32_t grid_row_count(GridKind kind, int32_t rows);

// True when cell (row, column) lies in a block of rows x columns cells from
// the top-left cell.
inline bool in_block(int32_t rows, int32_t columns, int32_t row, int32_t column) noexcept {
  // Unsigned: an index below 1 is far beyond the last.
  return static_cast<uint32_t>(row) - 1 < static_cast<uint32_t>(rows) &&
         static_cast<uint32_t>(column) - 1 < static_cast<uint32_t>(columns);
}

// The failure of reading a cell a table argument of this kind does not
// hold: a type mismatch for a single value, a subscript error otherwise.
[[noreturn]] void refuse_cell(GridKind kind);

// Whether cell (row, column) of a table argument held as a block of rows x
// columns cells from its top-left cell may be read: nothing when it lies in
// the block; else a type mismatch for a single value and a subscript error
// for an array (a reference's block covers every cell read, below and to the
// right of its extent included). Inline: it runs once per cell read.
inline void check_cell(GridKind kind, int32_t rows, int32_t columns, int32_t row, int32_t column) {
  if (kind == GridKind::Value || !in_block(rows, columns, row, column)) refuse_cell(kind);
}

}  // namespace quorvel::worksheet
