#include "worksheet/ole/grid.h"

#include <limits>
#include <optional>

#include "geometry/checked.h"
#include "worksheet/ole/automation_names.h"
#include "worksheet/ole/host_calls.h"

namespace quorvel::worksheet {
namespace {

const VARIANT empty_variant = {};

struct HeldArray {
  SAFEARRAY* array;  // null for an array variable that was never allocated
  VARTYPE element_type;
};

std::optional<HeldArray> held_array(const VARIANT& value) noexcept {
  const VARTYPE type = V_VT(&value);
  if (!(type & VT_ARRAY)) return std::nullopt;
  const VARTYPE element_type = type & VT_TYPEMASK;
  if (type & VT_BYREF) {
    if (!V_ARRAYREF(&value)) return std::nullopt;
    return HeldArray{*V_ARRAYREF(&value), element_type};
  }
  return HeldArray{V_ARRAY(&value), element_type};
}

// The Count of a Range's Rows, as the host answers it.
Variant rows_count(const VARIANT& range) {
  const ComRef<IDispatch> object = dispatch_of(range);
  if (!object) raise(ErrorKind::TypeMismatch);
  const Variant rows = property(object.get(), L"Rows");
  const ComRef<IDispatch> rows_object = dispatch_of(examined(&rows.get()));
  if (!rows_object) raise(ErrorKind::TypeMismatch);
  return property(rows_object.get(), L"Count");
}

int32_t upper_bound_of_rows(const HeldArray& held) {
  // A dynamic array that was never given bounds has no rows to count.
  if (!held.array) raise(ErrorKind::SubscriptOutOfRange);
  LONG upper = 0;
  check(SafeArrayGetUBound(held.array, 1, &upper));
  return upper;
}

// The bytes an element of the types read in place must have; an array
// whose elements are of another size is not what its type claims.
ULONG in_place_size(VARTYPE element_type) {
  switch (element_type) {
    case VT_R8: return sizeof(double);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

// Cell (row, column) of an object: its default member with the row and
// the column, as Excel's Range serves it.
Variant cell_of_object(IDispatch* object, int32_t row, int32_t column) {
  if (column < std::numeric_limits<int16_t>::min() || column > std::numeric_limits<int16_t>::max())
    raise(ErrorKind::Overflow);
  // IDispatch takes the arguments last first: the column, then the row.
  Variant arguments[2] = {Variant::from_int16(static_cast<int16_t>(column)),
                          Variant::from_int32(row)};
  return invoke(object, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, 2);
}

// The value of the block of rows x columns cells from the object's top-left
// cell, as Excel answers Resize(rows, columns).Value; none when the object
// cannot answer so.
std::optional<Variant> block_value(IDispatch* object, int32_t rows, int32_t columns) {
  try {
    Variant size[2] = {Variant::from_int32(columns), Variant::from_int32(rows)};
    const Variant block = invoke(object, member_id(object, L"Resize"),
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET, size, 2);
    const ComRef<IDispatch> block_object = dispatch_of(examined(&block.get()));
    if (!block_object) return std::nullopt;
    return property(block_object.get(), L"Value");
  } catch (const HostError&) {
  } catch (const Error&) {
  }
  return std::nullopt;
}

}  // namespace

ChainEnd end_of_chain(const VARIANT& start) noexcept {
  const VARIANT* value = &start;
  for (int depth = 0; V_VT(value) == (VT_BYREF | VT_VARIANT); ++depth) {
    if (depth == reference_depth_limit) return {value, ChainEnd::How::TooDeep};
    if (!V_VARIANTREF(value)) return {value, ChainEnd::How::NullLink};
    value = V_VARIANTREF(value);
  }
  return {value, ChainEnd::How::Reached};
}

const VARIANT& examined(const VARIANT* argument) noexcept {
  if (!argument) return empty_variant;
  const ChainEnd end = end_of_chain(*argument);
  // A reference to nothing is no value; a deeper chain stops where it is cut
  // and then fails as a value of no usable kind.
  if (end.how == ChainEnd::How::NullLink) return empty_variant;
  return *end.value;
}

bool is_range(const VARIANT& argument) noexcept {
  return static_cast<bool>(
      ComRef<IUnknown>::query(held_object(examined(&argument)), range_interface_id));
}

int32_t row_count(const VARIANT& argument) {
  const VARIANT& value = examined(&argument);
  if (is_range(value)) return to_int32(rows_count(value).get());
  if (const auto held = held_array(value)) return upper_bound_of_rows(*held);
  raise(ErrorKind::TypeMismatch);
}

int32_t vertex_count(const VARIANT& argument) {
  const VARIANT& value = examined(&argument);
  if (is_range(value)) {
    const Variant one = Variant::from_int32(1);
    return to_int32(difference(rows_count(value).get(), one.get()).get());
  }
  if (const auto held = held_array(value)) return checked_sub(upper_bound_of_rows(*held), 1);
  raise(ErrorKind::TypeMismatch);
}

Variant cell(const VARIANT& argument, int32_t row, int32_t column) {
  // No block: one cell is read by one call.
  GridCells cells(argument, 0, 0);
  return cells.cell(row, column);
}

bool is_missing(const VARIANT* argument) noexcept {
  if (!argument) return true;
  const VARIANT& value = examined(argument);
  return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

// ---- GridCells ----

GridCells::GridCells(const VARIANT& argument, int32_t rows, int32_t columns) noexcept
    : argument_(examined(&argument)), block_rows_(rows), block_columns_(columns) {}

// Decides, at the first access, how the cells are read. A failure here is
// the failure of that access, and the next access tries again.
void GridCells::prepare() {
  if (source_ != Source::Unread) return;
  if (held_object(argument_)) {
    ComRef<IDispatch> object = dispatch_of(argument_);
    if (!object) raise(ErrorKind::TypeMismatch);
    object_ = std::move(object);
    const bool block = block_rows_ >= 1 && block_columns_ >= 1 && prepare_block(object_.get());
    source_ = block ? Source::Block : Source::Object;
    return;
  }
  if (held_array(argument_)) {
    prepare_array();
    return;
  }
  raise(ErrorKind::TypeMismatch);
}

// The array's shape, read once under a lock that lasts as long as the reader.
void GridCells::prepare_array() {
  const HeldArray held = *held_array(argument_);
  if (!held.array) raise(ErrorKind::SubscriptOutOfRange);
  lock_.emplace(held.array);
  ArrayView view;
  view.array = held.array;
  view.element_type = held.element_type;
  view.dimensions = SafeArrayGetDim(held.array);
  if (view.dimensions == 2) {
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(held.array, 1, &lower);
    SafeArrayGetUBound(held.array, 1, &upper);
    view.lower_row = lower;
    view.rows = upper - lower + 1;
    SafeArrayGetLBound(held.array, 2, &lower);
    SafeArrayGetUBound(held.array, 2, &upper);
    view.lower_column = lower;
    view.columns = upper - lower + 1;
  }
  view.data = static_cast<char*>(held.array->pvData);
  view.element_size = SafeArrayGetElemsize(held.array);
  view_ = view;
  source_ = Source::Array;
  const ULONG size = in_place_size(view.element_type);
  if (view.dimensions == 2 && size && view.element_size == size) {
    in_memory_ = view.element_type;
    first_row_ = view.lower_row;
    first_column_ = view.lower_column;
  }
}

// Takes the block's value when it has the block's shape: a two-dimensional
// array of VARIANT of rows x columns, or for a single cell one plain value.
bool GridCells::prepare_block(IDispatch* object) {
  std::optional<Variant> value = block_value(object, block_rows_, block_columns_);
  if (!value) return false;
  const VARIANT& answer = value->get();
  const VARTYPE type = V_VT(&answer);
  if (type == (VT_ARRAY | VT_VARIANT) && V_ARRAY(&answer)) {
    SAFEARRAY* array = V_ARRAY(&answer);
    LONG lower_row = 0, upper_row = 0, lower_column = 0, upper_column = 0;
    if (SafeArrayGetDim(array) != 2 || SafeArrayGetElemsize(array) != sizeof(VARIANT) ||
        FAILED(SafeArrayGetLBound(array, 1, &lower_row)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper_row)) ||
        FAILED(SafeArrayGetLBound(array, 2, &lower_column)) ||
        FAILED(SafeArrayGetUBound(array, 2, &upper_column)))
      return false;
    if (int64_t{upper_row} - lower_row + 1 != block_rows_ ||
        int64_t{upper_column} - lower_column + 1 != block_columns_)
      return false;
    try {
      lock_.emplace(array);
    } catch (const HostError&) {
      return false;
    } catch (const Error&) {
      return false;
    }
    view_ = ArrayView{array, VT_VARIANT, 2, lower_row, block_rows_, lower_column, block_columns_,
                      static_cast<char*>(array->pvData), sizeof(VARIANT)};
    block_ = std::move(value);
    in_memory_ = VT_VARIANT;
    first_row_ = 1;
    first_column_ = 1;
    return true;
  }
  const bool single = block_rows_ == 1 && block_columns_ == 1;
  if (!single || (type & (VT_ARRAY | VT_BYREF)) || held_object(answer)) return false;
  view_ = ArrayView{};
  block_ = std::move(value);
  return true;
}

void* GridCells::element(int32_t row, int32_t column) const {
  if (view_.dimensions != 2) raise(ErrorKind::SubscriptOutOfRange);
  const int64_t r = int64_t{row} - view_.lower_row;
  const int64_t c = int64_t{column} - view_.lower_column;
  if (r < 0 || r >= view_.rows || c < 0 || c >= view_.columns)
    raise(ErrorKind::SubscriptOutOfRange);
  const ULONG size = in_place_size(view_.element_type);
  if (size && view_.element_size != size) raise(ErrorKind::TypeMismatch);
  // The row index varies fastest: the first declared dimension is the
  // innermost in memory.
  return view_.data + (c * view_.rows + r) * view_.element_size;
}

const VARIANT* GridCells::variant_in_place(int32_t row, int32_t column) {
  prepare();
  switch (source_) {
    case Source::Array:
      if (view_.element_type != VT_VARIANT) return nullptr;
      return static_cast<const VARIANT*>(element(row, column));
    case Source::Block:
      if (row < 1 || row > block_rows_ || column < 1 || column > block_columns_) return nullptr;
      if (view_.dimensions == 0) return &block_->get();
      return static_cast<const VARIANT*>(element(view_.lower_row + row - 1,
                                                 view_.lower_column + column - 1));
    default: return nullptr;
  }
}

void GridCells::check_index(int32_t row, int32_t column) {
  if (!held_array(argument_)) return;
  prepare();
  element(row, column);
}

Variant GridCells::cell(int32_t row, int32_t column) {
  if (const VARIANT* value = variant_in_place(row, column)) {
    // A cell that holds an array is no number, flag or operand; it is not
    // copied either (see plain_value).
    if (V_VT(value) & VT_ARRAY) raise(ErrorKind::TypeMismatch);
    return Variant::copy_of(*value);
  }
  if (source_ == Source::Object || source_ == Source::Block)
    return cell_of_object(object_.get(), row, column);
  // An array of another element type.
  void* element_address = element(row, column);
  if (view_.element_type == VT_RECORD) raise(ErrorKind::TypeMismatch);
  // A VARIANT referring to the element, copied by value, which duplicates
  // strings and adds a reference to objects.
  VARIANT reference;
  V_VT(&reference) = VT_BYREF | view_.element_type;
  V_BYREF(&reference) = element_address;
  return Variant::copy_indirect_of(reference);
}

double GridCells::converted_to_double(int32_t row, int32_t column) {
  if (const VARIANT* value = variant_in_place(row, column)) {
    if (V_VT(value) == VT_R8) return V_R8(value);
  } else if (source_ == Source::Array && view_.element_type == VT_R8) {
    return *static_cast<const double*>(element(row, column));
  }
  return worksheet::to_double(cell(row, column).get());
}

bool GridCells::converted_to_bool(int32_t row, int32_t column) {
  if (const VARIANT* value = variant_in_place(row, column)) {
    if (V_VT(value) == VT_BOOL) return V_BOOL(value) != VARIANT_FALSE;
  }
  return worksheet::to_bool_null_as_false(cell(row, column).get());
}

}  // namespace quorvel::worksheet
