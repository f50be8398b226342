#include "calc/results.h"

namespace quorvel::calc {

namespace uno = com::sun::star::uno;

namespace {

uno::Any element_of(worksheet::Quantity value) {
  // Null comes only from a host's null cells, which Calc has none of; should
  // it arise it fails as Automation's arithmetic fails on it.
  if (value.empty()) return {};
  return uno::Any(worksheet::to_double(value));
}

}  // namespace

AnyRows matrix_of(const std::optional<worksheet::ResultTable>& result) {
  if (!result) {
    const uno::Sequence<uno::Any> blank(1);
    return AnyRows(&blank, 1);
  }
  const int32_t rows = result->rows();
  AnyRows matrix(rows);
  uno::Sequence<uno::Any>* out = matrix.getArray();
  for (int32_t r = 1; r <= rows; ++r) {
    uno::Sequence<uno::Any> row(2);
    uno::Any* cells = row.getArray();
    cells[0] = element_of(result->get(r, 1));
    cells[1] = element_of(result->get(r, 2));
    out[r - 1] = std::move(row);
  }
  return matrix;
}

}  // namespace quorvel::calc
