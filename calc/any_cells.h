// Calc's argument values handed to the worksheet core as its cells
// (worksheet/cell.h). Every argument of the extension is an any, and Calc
// passes:
//   - a range, an inline array or another function's array result as a
//     sequence of rows of cells, exactly the cells given; an empty cell in
//     it as "" (a formula returning "" looks the same);
//   - a one-cell reference as the cell's value, a literal as itself: a
//     double or a string (an empty cell as 0);
//   - an omitted argument as void;
//   - TRUE and FALSE as 1 and 0, and never an error value: Calc answers a
//     call with an error among its arguments without making it.
// So every grid argument is an array of the cells passed (a single value a
// grid of one cell), and cells outside it are subscript errors.
#pragma once

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <cstdint>
#include <optional>
#include <string_view>

#include "calc/text_rules.h"
#include "worksheet/cell.h"
#include "worksheet/cell_rules.h"
#include "worksheet/grid_kind.h"

namespace quorvel::calc {

using AnyRows = com::sun::star::uno::Sequence<com::sun::star::uno::Sequence<com::sun::star::uno::Any>>;

// The SDK's UTF-16 unit (sal_Unicode) is an unsigned short outside the
// office's own build, the core's a char16_t: the same 16-bit code units,
// seen through the other type (the library is built without strict
// aliasing for it).
inline std::u16string_view utf16_of(const rtl::OUString& text) noexcept {
  return {reinterpret_cast<const char16_t*>(text.getStr()), static_cast<size_t>(text.getLength())};
}
inline rtl::OUString ustring_of(std::u16string_view text) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size()));
}

// A cell of a grid: "" and void are empty; the cell refers to the any's text.
worksheet::Cell grid_cell(const com::sun::star::uno::Any& value) noexcept;

// The rows of a sequence-of-rows argument, or none for any other value.
const AnyRows* rows_of(const com::sun::star::uno::Any& argument) noexcept;

// A grid argument's cells from (1, 1) at its top-left. Refers to the
// argument, which must outlive it. Void (omitted) is a type mismatch.
class AnyGrid {
 public:
  explicit AnyGrid(const com::sun::star::uno::Any& argument);

  int32_t rows() const noexcept { return rows_; }

  double to_double(int32_t row, int32_t column) const {
    const com::sun::star::uno::Any& cell = at(row, column);
    if (const std::optional<double> number = plain(cell)) return *number;
    return worksheet::to_double(grid_cell(cell), text_rules());
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) const {
    return worksheet::to_flag(grid_cell(at(row, column)), text_rules());
  }
  worksheet::Quantity quantity(int32_t row, int32_t column) const {
    return worksheet::quantity(grid_cell(at(row, column)), text_rules());
  }
  std::optional<double> plain_number(int32_t row, int32_t column) const noexcept {
    const com::sun::star::uno::Any* cell = find(row, column);
    return cell ? plain(*cell) : std::nullopt;
  }

 private:
  static std::optional<double> plain(const com::sun::star::uno::Any& cell) noexcept {
    if (cell.getValueTypeClass() != com::sun::star::uno::TypeClass_DOUBLE) return std::nullopt;
    return *static_cast<const double*>(cell.getValue());
  }
  // The cell, or null outside the grid (a row of its own length: rows a
  // macro passes need not be alike).
  const com::sun::star::uno::Any* find(int32_t row, int32_t column) const noexcept;
  const com::sun::star::uno::Any& at(int32_t row, int32_t column) const;

  const AnyRows* grid_ = nullptr;                  // a sequence of rows
  const com::sun::star::uno::Any* single_ = nullptr;  // else one value
  int32_t rows_ = 0;
};

// The closed polygon of Blended and distance, as the core's curve and
// scaling read it (worksheet/cell_ops.h).
class PolygonArgument {
 public:
  explicit PolygonArgument(const com::sun::star::uno::Any& argument) : grid_(argument) {}
  int32_t vertex_count() const;
  const AnyGrid& cells(int32_t, int32_t) const noexcept { return grid_; }

 private:
  AnyGrid grid_;
};

// An argument that is only converted (an order, a ratio): a single value as
// its cell ("" is text here, as a formula's "" is: no number); void as
// Missing; a grid of one cell as that cell; a larger grid as an Array cell,
// which no conversion takes.
worksheet::Cell option_cell(const com::sun::star::uno::Any& argument) noexcept;

}  // namespace quorvel::calc
