// The point table of one call of the main function: the selected rows'
// points in row order, as the hull builder reads them. Its memory is leased
// (geometry/kept_memory.h): a formula calculated again finds the memory of
// its last table already in place.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/kept_memory.h"
#include "geometry/point.h"

namespace quorvel::worksheet {

class PointTable {
 public:
  PointTable() = default;
  // A table of `size` points (none for 0 or less), left unset. Throws
  // std::bad_alloc.
  explicit PointTable(int32_t size)
      : memory_(size > 0 ? static_cast<size_t>(size) * sizeof(Point) : 0), size_(size > 0 ? size : 0) {}

  Point& operator[](int32_t index) { return rows()[index]; }
  Point* begin() { return rows(); }
  Point* end() { return rows() + size_; }
  std::span<const Point> span() const { return {rows(), static_cast<size_t>(size_)}; }

 private:
  Point* rows() const { return static_cast<Point*>(memory_.data()); }

  MemoryLease memory_;
  int32_t size_ = 0;
};

}  // namespace quorvel::worksheet
