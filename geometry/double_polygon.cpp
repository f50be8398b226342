#include "geometry/double_polygon.h"

#include <algorithm>
#include <type_traits>


namespace quorvel {

// Zeroed memory holds empty elements only if the element is plain bytes.
static_assert(std::is_trivially_copyable_v<DoubleElement>);
static_assert(std::is_trivially_destructible_v<DoubleElement>);

DoubleTable::DoubleTable(int32_t rows) : rows_(rows) {
  if (rows < 1) fail(Failure::NoRows);
  elements_.reset(static_cast<DoubleElement*>(std::calloc(element_count(), sizeof(DoubleElement))));
  if (!elements_) fail(Failure::MemoryExhausted);
}

DoubleTable::DoubleTable(const DoubleTable& other) : DoubleTable(other.rows_) {
  std::copy_n(other.elements_.get(), element_count(), elements_.get());
}

int32_t DoubleOps::vertex_count(std::span<const Point> polygon) {
  return static_cast<int32_t>(polygon.size()) - 1;
}

}  // namespace quorvel
