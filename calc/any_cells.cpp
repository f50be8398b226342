/*
 * Turns the anys Calc passes into the cells the worksheet core converts. rows_of tells a sequence
 * of rows from a single value, AnyGrid finds the any at a position, and grid_cell or option_cell
 * makes a Cell of it through value_cell. Grids and text cells point into the argument, so it must
 * stay alive while they are used.
 */
#include "calc/any_cells.h"

#include <rtl/ustring.hxx>

#include <string_view>

#include "geometry/checked.h"
#include "worksheet/error.h"

namespace quorvel::calc {

namespace uno = com::sun::star::uno;
using worksheet::Cell;

namespace {

std::u16string_view text_of(const uno::Any& value) noexcept {
  return utf16_of(*static_cast<const rtl::OUString*>(value.getValue()));
}

// A value of a type Calc never passes (a macro may): no rule converts it, as
// none converts an error value.
Cell unreadable() noexcept { return Cell::error(0); }

// A single value as the core reads it; `empty_text` is what "" is.
Cell value_cell(const uno::Any& value, Cell empty_text) noexcept {
  switch (value.getValueTypeClass()) {
    case uno::TypeClass_DOUBLE: return Cell::of(*static_cast<const double*>(value.getValue()));
    case uno::TypeClass_STRING: {
      const std::u16string_view text = text_of(value);
      return text.empty() ? empty_text : Cell::text_of(text);
    }
    case uno::TypeClass_VOID: return Cell::missing();
    case uno::TypeClass_BOOLEAN: return Cell::boolean(*static_cast<const sal_Bool*>(value.getValue()));
    case uno::TypeClass_FLOAT:
    case uno::TypeClass_BYTE:
    case uno::TypeClass_SHORT:
    case uno::TypeClass_UNSIGNED_SHORT:
    case uno::TypeClass_LONG:
    case uno::TypeClass_UNSIGNED_LONG: {
      double number = 0;
      return (value >>= number) ? Cell::of(number) : unreadable();
    }
    default: return unreadable();
  }
}

}  // namespace

Cell grid_cell(const uno::Any& value) noexcept {
  // Void is caught here because value_cell would make it Missing, which stands for an omitted
  // argument.
  if (!value.hasValue()) return Cell::empty();
  return value_cell(value, Cell::empty());
}

// Only an exact type match makes the cast valid: a sequence of rows of doubles gives null and is
// then taken as a single value.
const AnyRows* rows_of(const uno::Any& argument) noexcept {
  if (argument.getValueType() != cppu::UnoType<AnyRows>::get()) return nullptr;
  return static_cast<const AnyRows*>(argument.getValue());
}

AnyGrid::AnyGrid(const uno::Any& argument) : grid_(rows_of(argument)) {
  if (grid_) {
    rows_ = grid_->getLength();
  } else {
    if (!argument.hasValue()) raise(ErrorKind::TypeMismatch);
    single_ = &argument;
    rows_ = 1;
  }
}

// The row is tested before it is indexed, and the column against that row's own length: with rows
// of 2 and 1 cells, (2, 1) is found and (2, 2) gives null.
const uno::Any* AnyGrid::find(int32_t row, int32_t column) const noexcept {
  if (single_) return row == 1 && column == 1 ? single_ : nullptr;
  if (!worksheet::in_block(rows_, 1, row, 1)) return nullptr;
  const uno::Sequence<uno::Any>& cells = (*grid_)[row - 1];
  if (!worksheet::in_block(1, cells.getLength(), 1, column)) return nullptr;
  return &cells[column - 1];
}

const uno::Any& AnyGrid::at(int32_t row, int32_t column) const {
  const uno::Any* cell = find(row, column);
  if (!cell) worksheet::refuse_cell(worksheet::GridKind::Array);
  return *cell;
}

// One less than the rows, for the closing row: 5 rows make 4 vertices.
int32_t PolygonArgument::vertex_count() const { return checked_sub(grid_.rows(), 1); }

Cell option_cell(const uno::Any& argument) noexcept {
  if (const AnyRows* rows = rows_of(argument)) {
    // Both lengths are tested before indexing, so a sequence without rows is an Array cell too. A
    // "" inside a one-cell grid becomes empty, while a bare "" stays text.
    if (rows->getLength() != 1 || (*rows)[0].getLength() != 1) return Cell::array();
    return grid_cell((*rows)[0][0]);
  }
  return value_cell(argument, Cell::text_of(std::u16string_view()));
}

}  // namespace quorvel::calc
