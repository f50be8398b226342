// Leaving the points strictly inside a box out of a table, in one pass
// without branches: which points stay cannot be predicted, so a branch on
// it would fail about as often as a point stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "geometry/inner_box.h"
#include "geometry/kept_memory.h"
#include "geometry/point.h"

namespace quorvel {

// The boxes inside the hull of a sample of a table's rows whose points are
// worth leaving out of the table in a pass: one box, or a cross where it
// leaves out enough more to pay for its second test; nothing where the pass
// and the certification would cost more than they save (the hull's edges
// crowded, so that most points stay). The choice is made here, from the
// sample's points beside each (leave_out.cpp).
std::optional<Boxes> boxes_to_leave_out(std::span<const Point> sample);

// The rows that stay beside the boxes (kept_beside()), in row order: their
// points and, for each, its row number in the whole table.
class KeptRows {
 public:
  std::span<const Point> points() const noexcept { return {points_, count_}; }
  // The row of the whole table that kept row `row` (both counted from 1) is.
  int32_t whole_row(int32_t row) const noexcept { return rows_[row - 1]; }

 private:
  template <int>
  friend std::optional<KeptRows> rows_beside_boxes(std::span<const Point>, const Boxes&, size_t) noexcept;
  MemoryLease memory_;
  Point* points_ = nullptr;
  int32_t* rows_ = nullptr;
  size_t count_ = 0;
};

// The rows of `points` beside `boxes`; nothing when more than `most_kept` of
// them stay (the pass stops soon after it knows) or their memory cannot be
// had. The table holds at least 2 and fewer than 2^31 rows.
std::optional<KeptRows> rows_beside(std::span<const Point> points, const Boxes& boxes, size_t most_kept) noexcept;

}  // namespace quorvel
