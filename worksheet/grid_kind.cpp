/*
 * Turns a table argument's kind into the error raised when it has no rows or lacks the requested
 * cell.
 */
#include "worksheet/grid_kind.h"

#include "worksheet/error.h"

namespace quorvel::worksheet {

int32_t grid_row_count(GridKind kind, int32_t rows) {
  if (kind == GridKind::Value) raise(ErrorKind::TypeMismatch);
  return rows;
}

void refuse_cell(GridKind kind) {
  raise(kind == GridKind::Value ? ErrorKind::TypeMismatch : ErrorKind::SubscriptOutOfRange);
}

}  // namespace quorvel::worksheet
