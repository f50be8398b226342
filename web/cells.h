// The cells of a call's arguments as the worksheet core reads them, and the
// web's rule for text.
//
// Excel passes a custom function a range's values only, never the range: a
// one-column range has no column to its right here and a short selection no
// rows below it, so a cell outside the array Excel passed fails the call with
// a subscript error whose message says so, where the desktop add-ins read on
// beyond a range. Text arrives as a JavaScript string, without OLE
// Automation's conversions in the user's locale; it reads as a number only
// where every locale reads it alike (text_rules.h).
#pragma once

#include <cstdint>
#include <optional>

#include "web/call_block.h"
#include "web/web_error.h"
#include "worksheet/cell.h"
#include "worksheet/cell_reader.h"
#include "worksheet/cell_ops.h"
#include "worksheet/grid_kind.h"

namespace quorvel::web {

// The web's HostRules: Text cells by the whole-number rule, DataValue cells
// (held as Host cells) as no number at all.
const worksheet::HostRules& web_rules() noexcept;

// The core's cell for a cell of the block.
worksheet::Cell core_cell(CellCode code, double value, const TextsView& texts) noexcept;

// One table argument, read from its top-left cell.
class ArgumentCells {
 public:
  ArgumentCells(const ArgumentView& argument, const TextsView& texts, const char* name) noexcept
      : argument_(argument), texts_(texts), name_(name) {}

  double to_double(int32_t row, int32_t column) const {
    const size_t index = index_of(row, column);
    if (argument_.kinds[index] == static_cast<uint8_t>(CellCode::Number)) return argument_.values[index];
    return converted<double>(row, column, [](const worksheet::Cell& cell) { return worksheet::to_double(cell, web_rules()); });
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const {
    return converted<bool>(row, column, [](const worksheet::Cell& cell) { return worksheet::to_flag(cell, web_rules()); });
  }
  worksheet::Quantity quantity(int32_t row, int32_t column) const {
    return converted<worksheet::Quantity>(row, column, [](const worksheet::Cell& cell) { return worksheet::quantity(cell, web_rules()); });
  }
  std::optional<double> plain_number(int32_t row, int32_t column) const noexcept {
    if (!worksheet::in_block(argument_.copied_rows, argument_.copied_columns, row, column)) return std::nullopt;
    const size_t index = offset(row, column);
    if (argument_.kinds[index] != static_cast<uint8_t>(CellCode::Number)) return std::nullopt;
    return argument_.values[index];
  }

 private:
  size_t offset(int32_t row, int32_t column) const noexcept {
    return static_cast<size_t>(row - 1) * static_cast<uint32_t>(argument_.copied_columns) +
           static_cast<uint32_t>(column - 1);
  }
  size_t index_of(int32_t row, int32_t column) const {
    if (!worksheet::in_block(argument_.copied_rows, argument_.copied_columns, row, column))
      throw WebError(ErrorKind::SubscriptOutOfRange, WebCause::BeyondGivenCells, {name_, row, column});
    return offset(row, column);
  }
  // The conversion of cell (row, column); its failure names the cell.
  template <class Result, class Conversion>
  Result converted(int32_t row, int32_t column, Conversion&& conversion) const {
    const size_t index = index_of(row, column);
    const worksheet::Cell cell =
        core_cell(static_cast<CellCode>(argument_.kinds[index]), argument_.values[index], texts_);
    try {
      return conversion(cell);
    } catch (const WebError& e) {
      throw WebError(e.kind(), e.web_cause(), {name_, row, column});
    } catch (const Error& e) {
      if (cell.kind == worksheet::CellKind::Error)
        throw WebError(e.kind(), WebCause::ErrorValue, {name_, row, column});
      throw;
    }
  }

  ArgumentView argument_;
  TextsView texts_;
  const char* name_;
};

static_assert(worksheet::BulkCellReader<ArgumentCells>);

// The closed polygon of Blended and distance: its rows less one are its
// vertices.
class PolygonArgument {
 public:
  PolygonArgument(const ArgumentView& argument, const TextsView& texts, const char* name) noexcept
      : rows_(argument.rows), cells_(argument, texts, name) {}
  int32_t vertex_count() const { return rows_ - 1; }
  const ArgumentCells& cells(int32_t, int32_t) const noexcept { return cells_; }

 private:
  int32_t rows_;
  ArgumentCells cells_;
};

static_assert(worksheet::PolygonGrid<PolygonArgument>);

// An option (order, ratio) as the core reads it: omitted as Missing, a
// single cell as itself, several cells as an Array cell, which no conversion
// takes (as a larger range's value converts to nothing on the desktop).
worksheet::Cell option_cell(const ArgumentView& argument, const TextsView& texts) noexcept;

}  // namespace quorvel::web
