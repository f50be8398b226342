// The cells of one table argument as the core reads them: cell (row,
// column), both counted from 1, converted by the rules of cell_rules.h,
// failing as a cell access and its conversion fail. A front-end gives a
// reader over its host's cells (a COM Range or array, an XLL's block, the
// tool's rows) that hands each cell to those rules, the front-end's own
// HostRules deciding what the core does not.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>

namespace quorvel::worksheet {

template <class Cells>
concept CellReader = requires(Cells& cells, int32_t row, int32_t column) {
  { cells.to_double(row, column) } -> std::same_as<double>;
  { cells.to_bool_null_as_false(row, column) } -> std::same_as<bool>;
};

// A reader that can also tell, without converting anything, calling into
// the host or failing, the value of a cell that holds a plain number
// (nothing for any other cell, and for one outside the cells): one whose
// cells are in memory, so that they can be read in bulk and on other
// threads.
template <class Cells>
concept BulkCellReader = CellReader<Cells> && requires(const Cells& cells, int32_t row, int32_t column) {
  { cells.plain_number(row, column) } -> std::same_as<std::optional<double>>;
};

}  // namespace quorvel::worksheet
