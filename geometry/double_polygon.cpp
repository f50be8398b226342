/*
 * Allocates and copies two-column tables of doubles that start empty, and counts a closed
 * polygon's vertices.
 */
#include "geometry/double_polygon.h"

#include <algorithm>
#include <type_traits>


namespace quorvel {

// Zeroed memory holds empty elements only if the element is plain bytes.
static_assert(std::is_trivially_copyable_v<DoubleElement>);
static_assert(std::is_trivially_destructible_v<DoubleElement>);

DoubleTable::DoubleTable(int32_t rows) : rows_(rows) {
  if (rows < 1) raise(ErrorKind::SubscriptOutOfRange, ErrorCause::NoRows);
  // A 3-row table gets 6 zeroed cells, all empty without running a constructor.
  cells_.reset(static_cast<DoubleElement*>(std::calloc(cell_count(), sizeof(DoubleElement))));
  if (!cells_) raise(ErrorKind::OutOfMemory, ErrorCause::MemoryExhausted);
}

DoubleTable::DoubleTable(const DoubleTable& other) : DoubleTable(other.rows_) {
  std::copy_n(other.cells_.get(), cell_count(), cells_.get());
}

// The closing row repeats the first, so 5 points give 4 vertices; no points give -1.
int32_t DoubleOps::vertex_count(std::span<const Point> polygon) {
  return static_cast<int32_t>(polygon.size()) - 1;
}

}  // namespace quorvel
