#include "geometry/double_polygon.h"


namespace quorvel {

DoubleTable::DoubleTable(int32_t rows) : rows_(rows) {
  if (rows < 1) raise(ErrorKind::SubscriptOutOfRange);
  allocating([&] { cells_.resize(static_cast<size_t>(rows) * 2); });
}

size_t DoubleTable::index(int32_t r, int32_t c) const {
  if (r < 1 || r > rows_ || c < 1 || c > 2) raise(ErrorKind::SubscriptOutOfRange);
  return static_cast<size_t>(r - 1) * 2 + static_cast<size_t>(c - 1);
}

int32_t DoubleOps::vertex_count(std::span<const Point> polygon) {
  return static_cast<int32_t>(polygon.size()) - 1;
}

double DoubleOps::cell(std::span<const Point> polygon, int32_t r, int32_t c) {
  if (r < 1 || static_cast<size_t>(r) > polygon.size() || c < 1 || c > 2)
    raise(ErrorKind::SubscriptOutOfRange);
  const Point& p = polygon[static_cast<size_t>(r) - 1];
  return c == 1 ? p.x : p.y;
}

double DoubleOps::cell(const DoubleTable& polygon, int32_t r, int32_t c) {
  return polygon.at(r, c).value_or(0.0);
}

}  // namespace quorvel
