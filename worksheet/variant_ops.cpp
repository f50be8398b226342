#include "worksheet/variant_ops.h"

#include "geometry/error.h"

namespace quorvel::worksheet {

VariantTable::VariantTable(int32_t rows)
    : rows_(rows), array_(SafeArray::create(VT_VARIANT, {1, rows}, {1, 2})) {}

bool VariantTable::too_large(int32_t rows) noexcept {
  return rows >= 1 && !SafeArray::fits(VT_VARIANT, {1, rows}, {1, 2});
}

VARIANT& VariantTable::at(int32_t row, int32_t column) {
  if (!array_.get()) raise(ErrorKind::SubscriptOutOfRange);
  // The table is ours and neither resized nor destroyed while an element is
  // in use, so the element outlives the lock.
  const ArrayLock lock(array_.get());
  return *static_cast<VARIANT*>(lock.element(row, column));
}

void VariantTable::set(int32_t row, int32_t column, Variant value) {
  value.move_to(at(row, column));
}

void VariantTable::copy_element(int32_t from, int32_t to, int32_t column) {
  Variant copy = Variant::copy_of(at(from, column));
  copy.move_to(at(to, column));
}

Variant VariantTable::release() noexcept {
  return Variant::owning_array(array_.release(), VT_VARIANT);
}

}  // namespace quorvel::worksheet
