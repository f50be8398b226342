/*
 * Turns the arguments of a call into blocks of cells or single option cells. A reference is
 * narrowed to its first area, rebuilt to cover just the cells wanted and coerced to values in one
 * host call; an array is read in place, and a plain value gives a block without cells. Coerced
 * values stay in a HostValue, which must outlive the blocks and cells that point into it.
 */
#include "xll/arguments.h"

#include "geometry/checked.h"
#include "worksheet/error.h"

namespace quorvel::xll {

namespace {

// The first rectangle of a reference: a Range of several areas counts its
// rows, and reads its cells, from its first area.
const XLREF12* first_area(const XLOPER12& argument) noexcept {
  switch (type_of(argument)) {
    case xltypeSRef: return &argument.val.sref.ref;
    case xltypeRef:
      // A missing or empty area table gives null, which area_of() turns into a type mismatch.
      return argument.val.mref.lpmref && argument.val.mref.lpmref->count > 0 ? &argument.val.mref.lpmref->reftbl[0]
                                                                             : nullptr;
    default: return nullptr;
  }
}

const XLREF12& area_of(const XLOPER12& argument) {
  const XLREF12* area = first_area(argument);
  if (!area) raise(ErrorKind::TypeMismatch);
  return *area;
}

// The same kind of reference as `argument` (the current sheet, or the same
// sheet named by its id) to `area`.
struct Reference {
  XLMREF12 table{};
  XLOPER12 value{};

  Reference(const XLOPER12& argument, const XLREF12& area) {
    if (type_of(argument) == xltypeSRef) {
      value.xltype = xltypeSRef;
      value.val.sref.count = 1;
      value.val.sref.ref = area;
    } else {
      table.count = 1;
      table.reftbl[0] = area;
      value.xltype = xltypeRef;
      value.val.mref.lpmref = &table;
      value.val.mref.idSheet = argument.val.mref.idSheet;
    }
  }
  // value may point at this object's own table, so a copy would refer to the table of the
  // original.
  Reference(const Reference&) = delete;
};

// rows x columns cells from the top-left cell of `argument`'s first area,
// as values (xltypeMulti), into `coerced`.
CellBlock coerce_block(const XLOPER12& argument, int32_t rows, int32_t columns, HostValue& coerced) {
  const XLREF12& area = area_of(argument);
  if (rows < 1 || columns < 1) raise(ErrorKind::SubscriptOutOfRange);
  // Both ends are inclusive: 3 rows from row index 4 are 4..6. The area's own last row and column
  // are not consulted, so the block can reach past them.
  const XLREF12 block{area.rwFirst, checked_add(area.rwFirst, rows - 1), area.colFirst,
                      checked_add(area.colFirst, columns - 1)};
  Reference reference(argument, block);
  XLOPER12 to_values = number(static_cast<double>(xltypeMulti));
  if (coerced.call(xlCoerce, {&reference.value, &to_values}) != xlretSuccess) raise(ErrorKind::TypeMismatch);
  const XLOPER12& values = coerced.get();
  if (type_of(values) == xltypeMulti) {
    // CellBlock computes positions from rows and columns, so a block of another shape would be
    // read at the wrong cells.
    if (values.val.array.rows != rows || values.val.array.columns != columns) raise(ErrorKind::TypeMismatch);
    return CellBlock(worksheet::GridKind::Reference, values.val.array.lparray, rows, columns);
  }
  // A single cell may come back as its plain value.
  if (rows == 1 && columns == 1) return CellBlock(worksheet::GridKind::Reference, &values, 1, 1);
  raise(ErrorKind::TypeMismatch);
}

CellBlock value_block(const XLOPER12& argument) noexcept {
  if (type_of(argument) != xltypeMulti) return CellBlock::of_a_value();
  return CellBlock(worksheet::GridKind::Array, argument.val.array.lparray, argument.val.array.rows,
                   argument.val.array.columns);
}

}  // namespace

bool is_reference(const XLOPER12& argument) noexcept {
  return type_of(argument) == xltypeSRef || type_of(argument) == xltypeRef;
}

bool is_omitted(const XLOPER12& argument) noexcept { return type_of(argument) == xltypeMissing; }

int32_t grid_rows(const XLOPER12& argument) {
  if (is_reference(argument)) {
    const XLREF12& area = area_of(argument);
    // First and last row both count: 4..6 is 6 - 4 + 1 = 3 rows.
    return checked_add(checked_sub(area.rwLast, area.rwFirst), 1);
  }
  const bool array = type_of(argument) == xltypeMulti;
  return worksheet::grid_row_count(array ? worksheet::GridKind::Array : worksheet::GridKind::Value,
                                   array ? argument.val.array.rows : 0);
}

// coerce_block() fills coerced_ while cells_ is being initialised, so coerced_ must stay declared
// before cells_.
GridArgument::GridArgument(const XLOPER12& argument, int32_t rows, int32_t columns)
    : cells_(is_reference(argument) ? coerce_block(argument, rows, columns, coerced_) : value_block(argument)) {}

int32_t PolygonBlock::vertex_count() const { return checked_sub(rows_, 1); }

worksheet::Cell option_cell(const XLOPER12& argument, HostValue& storage) {
  if (is_reference(argument)) {
    const XLREF12& area = area_of(argument);
    if (area.rwFirst != area.rwLast || area.colFirst != area.colLast) return worksheet::Cell::array();
    try {
      return core_cell(coerce_block(argument, 1, 1, storage).at(1, 1));
    } catch (const Error&) {
      // The failure is put off until the cell is converted: in the main function that conversion
      // is a skipped statement, so a bad order means no smoothing instead of a failed call.
      return worksheet::Cell::array();
    }
  }
  if (type_of(argument) == xltypeMulti) return worksheet::Cell::array();
  return core_cell(argument);
}

}  // namespace quorvel::xll
