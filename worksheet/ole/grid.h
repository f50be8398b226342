// How the worksheet functions read their grid arguments: an Excel Range or a
// two-dimensional array, its kind, its row count, the values of its cells,
// and the test for an omitted optional argument. The conversions of a cell
// value and the arithmetic it takes part in are in cell_values.h.
//
// Nothing here keeps state between calls. Within one call a function reads
// each argument through one GridCells, which takes an array's lock once and
// reads a Range's block of cells in one call where the Range allows it.
// Failures throw quorvel::Error (type mismatch, subscript out of range,
// overflow) or, for a failed call into the host, HostError.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <optional>

#include "worksheet/ole/automation_names.h"
#include "worksheet/ole/cell_values.h"

namespace quorvel::worksheet {

// Excel's Range interface; only its identity is used, to tell a Range
// argument from an array.
inline constexpr IID range_interface_id = {
    0x00020846, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// How many VT_BYREF | VT_VARIANT references are followed to an argument's
// value. Callers refer to a variable, seldom to a reference to one; a deeper
// chain is taken to loop.
inline constexpr int reference_depth_limit = 8;

// Where a chain of VT_BYREF | VT_VARIANT references ends: the first VARIANT
// of the chain that holds no such reference (the start itself when it holds
// none), with how the walk ended. A link that refers to nothing, and a chain
// longer than reference_depth_limit, end the walk at the VARIANT holding
// that link; each caller says what such an end means to it.
struct ChainEnd {
  enum class How { Reached, NullLink, TooDeep };
  const VARIANT* value;
  How how;
};
ChainEnd end_of_chain(const VARIANT& start) noexcept;

// The VARIANT an argument stands for: the one it refers to when it holds
// VT_BYREF | VT_VARIANT (at most reference_depth_limit deep); an empty
// VARIANT for a null pointer.
const VARIANT& examined(const VARIANT* argument) noexcept;

// True when the argument holds an object that answers the Range interface.
// Everything else counts as an array. Never fails.
bool is_range(const VARIANT& argument) noexcept;

// A Range: Rows.Count, late-bound by name, converted to a 32-bit integer.
// An array: the upper bound of its first dimension (its lower bound is not
// consulted). Anything else: type mismatch.
int32_t row_count(const VARIANT& argument);

// The row count less one, of a closed polygon whose last row repeats its
// first. For a Range, 1 is subtracted from Count by VARIANT subtraction.
int32_t vertex_count(const VARIANT& argument);

// Cell (row, column), both counted from 1. An object: its default member
// called with (row as VT_I4, column as VT_I2). An array held directly or by
// reference: that element, of any element type, as a VARIANT; an array that
// is not two-dimensional or an index outside its bounds is a subscript
// error. Anything else: type mismatch.
Variant cell(const VARIANT& argument, int32_t row, int32_t column);

// True exactly when the argument holds VT_ERROR with DISP_E_PARAMNOTFOUND,
// which is what callers pass for an omitted optional argument. A null
// pointer counts as omitted. Never fails.
bool is_missing(const VARIANT* argument) noexcept;

// The cells of one grid argument as one call reads them: rows 1..rows of
// columns 1..columns, the block the call's cell accesses cover. Every access
// gives what cell() gives for the same cell, with the same errors met at the
// same access; only the cost differs:
//   - an array is locked once, at the first access, until the reader goes;
//     VT_R8 elements, and VT_VARIANT elements holding VT_R8 or VT_BOOL, are
//     read in place;
//   - an object is asked once, at the first access, for the values of the
//     whole block (Resize(rows, columns), then its Value); where it cannot
//     answer that way (no Resize, a failed call, a value not of the block's
//     shape) every cell is read by its own call, as cell() reads it.
// The argument must outlive the reader and not change while it reads.
class GridCells {
 public:
  GridCells(const VARIANT& argument, int32_t rows, int32_t columns) noexcept;
  GridCells(const GridCells&) = delete;
  GridCells& operator=(const GridCells&) = delete;

  Variant cell(int32_t row, int32_t column);
  // For an array: fails with the subscript error when (row, column) lies
  // outside it, as an access would, without reading the cell. Nothing for
  // other arguments, whose cells are checked by reading them.
  void check_index(int32_t row, int32_t column);
  // to_double(cell(row, column)) and to_bool_null_as_false(cell(...)); the
  // common cases inline, as they run once per cell of a large argument.
  double to_double(int32_t row, int32_t column) {
    if (const VARIANT* value = variant_at(row, column); value && V_VT(value) == VT_R8)
      return V_R8(value);
    if (const double* value = double_at(row, column)) return *value;
    return converted_to_double(row, column);
  }
  // Rows from..to of `column` side by side in memory, when the reader holds
  // them so after its first access: VARIANTs (an array of VARIANT, or a
  // block), or doubles (an array of double); null otherwise. What is read
  // through them is what cell() reads.
  const VARIANT* variants_in_column(int32_t column, int32_t from, int32_t to) const noexcept {
    return variant_at(to, column) ? variant_at(from, column) : nullptr;
  }
  const double* doubles_in_column(int32_t column, int32_t from, int32_t to) const noexcept {
    return double_at(to, column) ? double_at(from, column) : nullptr;
  }
  bool to_bool_null_as_false(int32_t row, int32_t column) {
    if (const VARIANT* value = variant_at(row, column); value && V_VT(value) == VT_BOOL)
      return V_BOOL(value) != VARIANT_FALSE;
    return converted_to_bool(row, column);
  }
  // What the cell takes part as in arithmetic (quantity_of(cell(...))).
  Quantity quantity(int32_t row, int32_t column) {
    if (const VARIANT* value = variant_at(row, column); value && V_VT(value) == VT_R8)
      return Quantity::of(V_R8(value));
    if (const double* value = double_at(row, column)) return Quantity::of(*value);
    return quantity_of(cell(row, column).get());
  }

 private:
  enum class Source { Unread, Array, Block, Object };
  struct ArrayView {
    SAFEARRAY* array = nullptr;
    VARTYPE element_type = VT_EMPTY;
    UINT dimensions = 0;
    int32_t lower_row = 0, rows = 0, lower_column = 0, columns = 0;
    char* data = nullptr;
    ULONG element_size = 0;
  };

  // The element in memory once the reader knows it holds VARIANTs (or
  // doubles) of the right size and the index is within the bounds; null
  // otherwise, and then the full rules decide.
  const VARIANT* variant_at(int32_t row, int32_t column) const noexcept {
    return in_memory_ == VT_VARIANT ? static_cast<const VARIANT*>(in_bounds(row, column)) : nullptr;
  }
  const double* double_at(int32_t row, int32_t column) const noexcept {
    return in_memory_ == VT_R8 ? static_cast<const double*>(in_bounds(row, column)) : nullptr;
  }
  const void* in_bounds(int32_t row, int32_t column) const noexcept {
    // Unsigned: an index below the first is far beyond the last.
    const uint32_t r = static_cast<uint32_t>(row) - static_cast<uint32_t>(first_row_);
    const uint32_t c = static_cast<uint32_t>(column) - static_cast<uint32_t>(first_column_);
    if (r >= static_cast<uint32_t>(view_.rows) || c >= static_cast<uint32_t>(view_.columns))
      return nullptr;
    return view_.data + (static_cast<size_t>(c) * static_cast<uint32_t>(view_.rows) + r) *
                            view_.element_size;
  }
  double converted_to_double(int32_t row, int32_t column);
  bool converted_to_bool(int32_t row, int32_t column);
  void prepare();
  void prepare_array();
  bool prepare_block(IDispatch* object);
  // The element of the locked array or the block; a subscript error outside.
  void* element(int32_t row, int32_t column) const;
  // The VARIANT at (row, column) when the cells are VARIANTs in memory.
  const VARIANT* variant_in_place(int32_t row, int32_t column);

  const VARIANT& argument_;  // examined
  int32_t block_rows_;
  int32_t block_columns_;
  Source source_ = Source::Unread;
  ArrayView view_;
  // VT_VARIANT or VT_R8 once the cells are such elements in memory, with
  // (first_row_, first_column_) the index of their first element; else
  // VT_EMPTY.
  VARTYPE in_memory_ = VT_EMPTY;
  int32_t first_row_ = 0;
  int32_t first_column_ = 0;
  std::optional<Variant> block_;
  ComRef<IDispatch> object_;
  // The array or the block, locked from the first access until the reader
  // goes (declared last: it is let go before the block it locks).
  std::optional<ArrayLock> lock_;
};

// A closed polygon given as a grid argument, as the curve and the scaling
// read it (worksheet/cell_ops.h): its vertex count, then one GridCells over
// its vertex rows.
class PolygonArgument {
 public:
  explicit PolygonArgument(const VARIANT& argument) noexcept : argument_(argument) {}
  int32_t vertex_count() const { return worksheet::vertex_count(argument_); }
  GridCells cells(int32_t rows, int32_t columns) const { return GridCells(argument_, rows, columns); }

 private:
  const VARIANT& argument_;
};

}  // namespace quorvel::worksheet
