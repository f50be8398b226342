/*
 * Keeps result cells as VARIANTs in a SAFEARRAY that the table owns until release() hands it over.
 * Reads and writes both reach their element through at(), and translate between VARIANT types and
 * Quantity kinds.
 */
#include "worksheet/ole/variant_table.h"

#include "worksheet/error.h"

namespace quorvel::worksheet {

VariantTable::VariantTable(int32_t rows)
    : rows_(rows), array_(SafeArray::create(VT_VARIANT, {1, rows}, {1, 2})) {}

bool VariantTable::too_large(int32_t rows) noexcept {
  // A count below 1 is not reported as too large; refusing it is left to the constructor.
  return rows >= 1 && !SafeArray::fits(VT_VARIANT, {1, rows}, {1, 2});
}

VARIANT& VariantTable::at(int32_t row, int32_t column) const {
  // After release() no array is left, though rows_ still holds the old count.
  if (!array_.get()) raise(ErrorKind::SubscriptOutOfRange);
  // The table is ours and neither resized nor destroyed while an element is
  // in use, so the element outlives the lock.
  const ArrayLock lock(array_.get());
  return *static_cast<VARIANT*>(lock.element(row, column));
}

Quantity VariantTable::get(int32_t row, int32_t column) const {
  const VARIANT& element = at(row, column);
  switch (V_VT(&element)) {
    case VT_R8: return Quantity::of(V_R8(&element));
    case VT_DATE: return Quantity::date(V_DATE(&element));
    case VT_NULL: return Quantity::null();
    default: return {};  // only ever empty otherwise
  }
}

void VariantTable::set(int32_t row, int32_t column, Quantity value) {
  VARIANT& element = at(row, column);
  // The type can be overwritten without VariantClear because the kinds stored here own no memory
  // or object.
  switch (value.kind) {
    case Quantity::Kind::Empty: V_VT(&element) = VT_EMPTY; break;
    case Quantity::Kind::Number: V_VT(&element) = VT_R8; V_R8(&element) = value.value; break;
    case Quantity::Kind::Date: V_VT(&element) = VT_DATE; V_DATE(&element) = value.value; break;
    case Quantity::Kind::Null: V_VT(&element) = VT_NULL; break;
  }
}

Variant VariantTable::release() noexcept {
  return Variant::owning_array(array_.release(), VT_VARIANT);
}

}  // namespace quorvel::worksheet
