/*
 * Keeps the rows x 2 elements in one zeroed block, row after row. Zeroed memory already reads as
 * empty elements, so nothing is initialised one by one.
 */
#include "worksheet/result_table.h"

#include <algorithm>
#include <type_traits>

#include "worksheet/error.h"

namespace quorvel::worksheet {

static_assert(std::is_trivially_copyable_v<Quantity>);
static_assert(static_cast<int>(Quantity::Kind::Empty) == 0, "zeroed memory holds empty elements");

ResultTable::ResultTable(int32_t rows) : rows_(rows) {
  if (rows < 1) raise(Failure::NoRows);
  if (too_large(rows)) raise(Failure::MemoryExhausted);
  elements_.reset(static_cast<Quantity*>(std::calloc(element_count(), sizeof(Quantity))));
  if (!elements_) raise(Failure::MemoryExhausted);
}

ResultTable::ResultTable(const ResultTable& other) : ResultTable(other.rows_) {
  std::copy_n(other.elements_.get(), element_count(), elements_.get());
}

// Dividing the limit avoids a product that could wrap. Rows below 1 are not too large; the
// constructor refuses them first.
bool ResultTable::too_large(int32_t rows) noexcept {
  return rows >= 1 && static_cast<uint64_t>(rows) > SIZE_MAX / (2 * sizeof(Quantity));
}

// Row 3, column 2 is element (3 - 1) * 2 + 1 = 5.
size_t ResultTable::index(int32_t row, int32_t column) const {
  if (row < 1 || row > rows_ || column < 1 || column > 2) raise(ErrorKind::SubscriptOutOfRange);
  return static_cast<size_t>(row - 1) * 2 + static_cast<size_t>(column - 1);
}

}  // namespace quorvel::worksheet
