// The cells of one grid argument as a worksheet function reads them: cell
// (row, column), both counted from 1, converted by the rules of
// cell_values.h, failing as a cell access and its conversion fail.
//
// GridCells (grid.h) reads an Excel Range or an array, as the COM add-in
// receives them; a front-end that holds the cells in a form of its own
// gives a reader of its own, which converts whatever is not a plain number
// or flag through the same rules.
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

// A reader that can also tell, without converting anything or failing, the
// value of a cell that holds a plain number (nothing for any other cell, and
// for one outside the cells).
template <class Cells>
concept SampledCellReader = CellReader<Cells> && requires(const Cells& cells, int32_t row, int32_t column) {
  { cells.plain_number(row, column) } -> std::same_as<std::optional<double>>;
};

}  // namespace quorvel::worksheet
