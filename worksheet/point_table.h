// The point table of one call of the main function: the selected rows'
// points in row order, as the hull builder reads them. Its memory is leased
// (geometry/kept_memory.h): a formula calculated again finds the memory of
// its last table already in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "geometry/kept_memory.h"
#include "geometry/point.h"

namespace quorvel::worksheet {

class PointTable {
 public:
  PointTable() = default;
  // A table of `size` points (none for 0 or less), left unset. Throws
  // std::bad_alloc.
  explicit PointTable(int32_t size) : memory_(bytes_for(size)), size_(size > 0 ? size : 0) {}

  Point& operator[](int32_t index) { return rows()[index]; }
  Point* begin() { return rows(); }
  Point* end() { return rows() + size_; }
  std::span<const Point> span() const { return {rows(), static_cast<size_t>(size_)}; }

 private:
  Point* rows() const { return static_cast<Point*>(memory_.data()); }
  // A 32-bit size_t holds the bytes of fewer than 2^28 points.
  static size_t bytes_for(int32_t size) {
    if (size <= 0) return 0;
    if (static_cast<uint64_t>(size) > SIZE_MAX / sizeof(Point)) throw std::bad_alloc();
    return static_cast<size_t>(size) * sizeof(Point);
  }

  MemoryLease memory_;
  int32_t size_ = 0;
};

}  // namespace quorvel::worksheet
