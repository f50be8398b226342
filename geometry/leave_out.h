// Leaving the points strictly inside boxes out of a table, in passes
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

// Boxes to leave out, and what the sample says leaving them out costs:
// testing every row, and the rows that stay (leave_out.cpp weighs them).
struct BoxChoice {
  Boxes boxes;
  size_t cost;
};

// The cost, on the same scale, of the quickhull of every row.
size_t plain_cost(std::span<const Point> sample);

// The boxes inside `fit` whose points are worth leaving out of the table
// the sample was taken from: one box, or a cross where it leaves out enough
// more to pay for its second test, whichever costs less for the sample;
// nothing where that costs more than `most_cost` or keeps more than a third
// of the sample (the hull's edges crowded, so that most points stay).
std::optional<BoxChoice> choose_boxes(std::span<const Point> sample, const SampleHull& fit, size_t most_cost);

// The boxes chosen inside the sample's own hull, for 3/4 of the plain cost
// at most, with that hull; nothing also where half the sample lies near
// the hull's edges (sample_hull()).
struct SampleChoice {
  SampleHull hull;
  BoxChoice choice;
};
std::optional<SampleChoice> choose_sample_boxes(std::span<const Point> sample);

// Its boxes alone: those a reader leaves out as it reads
// (worksheet/points_beside.h).
std::optional<Boxes> boxes_to_leave_out(std::span<const Point> sample);

// Rows of a table taken in row order, each as its point and its row
// number in the whole table, up to a bound.
class KeptRows {
 public:
  // Room for `most_kept` rows and a few more; nothing when the memory
  // cannot be had.
  static std::optional<KeptRows> with_room(size_t most_kept) noexcept;

  // Row index + 1 of `points`, whatever it holds.
  void take(std::span<const Point> points, size_t index) noexcept;
  // The rows with indices first..end-1 of `points` that are not strictly
  // inside `boxes`, in one pass: false when more than most_kept rows have
  // been taken (the pass stops soon after it knows). The table holds fewer
  // than 2^31 rows.
  bool take_beside(std::span<const Point> points, size_t first, size_t end, const Boxes& boxes) noexcept;

  std::span<const Point> points() const noexcept { return {points_, count_}; }
  // The row of the whole table that kept row `row` (both counted from 1) is.
  int32_t whole_row(int32_t row) const noexcept { return rows_[row - 1]; }

 private:
  template <int Count>
  bool take_beside_boxes(std::span<const Point> points, size_t first, size_t end, const Boxes& boxes) noexcept;

  MemoryLease memory_;
  Point* points_ = nullptr;
  int32_t* rows_ = nullptr;
  size_t count_ = 0;
  size_t most_kept_ = 0;
};

}  // namespace quorvel
