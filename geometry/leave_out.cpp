#include "geometry/leave_out.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#if !defined(__SSE2__)
#error "the filter needs SSE2, as every build of the project uses it"
#endif
#include <emmintrin.h>

namespace quorvel {
namespace {

// What the choice of boxes weighs, per row of a table, in tenths of a
// nanosecond as bench/ measured them: the pass that tests one box or the
// cross, and the quickhull's work for each row it is given.
constexpr size_t one_box_pass = 6;
constexpr size_t cross_pass = 9;
constexpr size_t quickhull_row = 40;

// The cross: a wide box and a tall one, their half sides in the ratio
// 1 : 0.618 of the bounding box's. That ratio gives the largest cross in
// a circle.
constexpr double cross_ratio = 0.618;

size_t rows_kept_beside(std::span<const Point> sample, const Boxes& boxes) {
  return static_cast<size_t>(
      std::count_if(sample.begin(), sample.end(), [&](const Point& p) { return !strictly_inside(boxes, p); }));
}

// The pass's estimated cost over the sample's rows: the test of each row,
// and the quickhull of those that stay.
size_t pass_cost(std::span<const Point> sample, const Boxes& boxes) {
  const size_t pass = boxes.count == 1 ? one_box_pass : cross_pass;
  return pass * sample.size() + quickhull_row * rows_kept_beside(sample, boxes);
}

}  // namespace

// The one box, or the cross, whichever costs less for the sample; taken only
// where it costs at most 3/4 of the quickhull of every row and keeps at most
// a third of the rows: the sample only estimates the table, the pass gives
// up beyond 3/8 (hull.cpp), and the certification may still send the table
// the long way.
std::optional<Boxes> boxes_to_leave_out(std::span<const Point> sample) {
  // Where half the sample is near the hull's edges, no box inside leaves
  // out enough.
  const std::optional<SampleHull> hull = sample_hull(sample, sample.size() / 2);
  if (!hull) return std::nullopt;
  std::optional<Boxes> best;
  size_t best_cost = quickhull_row * sample.size() / 4 * 3;
  const auto consider = [&](const Boxes& boxes) {
    if (rows_kept_beside(sample, boxes) * 3 > sample.size()) return;
    const size_t cost = pass_cost(sample, boxes);
    if (cost <= best_cost) {
      best = boxes;
      best_cost = cost;
    }
  };
  const std::optional<Box> wide = box_inside(*hull, 1, cross_ratio);
  const std::optional<Box> tall = box_inside(*hull, cross_ratio, 1);
  if (wide && tall) consider(Boxes(*wide, *tall));
  if (const std::optional<Box> one = box_inside(*hull, 1, 1)) consider(Boxes(*one));
  return best;
}

namespace {

// How many rows the pass tests before it writes those that stay: one bit
// each in a word.
constexpr size_t rows_per_word = 64;

// Strictly inside: low < p < high for x and for y; a NaN coordinate compares
// false, so its point stays, as strictly_inside() has it.
struct BoxLanes {
  __m128d x_low, x_high, y_low, y_high;

  explicit BoxLanes(const Box& box)
      : x_low(_mm_set1_pd(box.x_low)),
        x_high(_mm_set1_pd(box.x_high)),
        y_low(_mm_set1_pd(box.y_low)),
        y_high(_mm_set1_pd(box.y_high)) {}

  // All ones in the lanes of the points inside; x and y hold two points'.
  __m128d inside(__m128d x, __m128d y) const {
    return _mm_and_pd(_mm_and_pd(_mm_cmplt_pd(x_low, x), _mm_cmplt_pd(x, x_high)),
                      _mm_and_pd(_mm_cmplt_pd(y_low, y), _mm_cmplt_pd(y, y_high)));
  }
};

template <int Count>
std::array<BoxLanes, Count> lanes_of(const Boxes& boxes) {
  if constexpr (Count == 1) {
    return {BoxLanes(boxes.box[0])};
  } else {
    return {BoxLanes(boxes.box[0]), BoxLanes(boxes.box[1])};
  }
}

// One bit for each of the 64 rows from `first`: set where the row's point
// is strictly inside one of the boxes. Two points a step, one per lane.
template <int Count>
uint64_t inside_bits(const Point* first, const std::array<BoxLanes, Count>& boxes) {
  uint64_t bits = 0;
  for (size_t j = 0; j < rows_per_word; j += 2) {
    const __m128d p = _mm_loadu_pd(&first[j].x);
    const __m128d q = _mm_loadu_pd(&first[j + 1].x);
    const __m128d x = _mm_unpacklo_pd(p, q);
    const __m128d y = _mm_unpackhi_pd(p, q);
    __m128d inside = boxes[0].inside(x, y);
    for (int b = 1; b < Count; ++b) inside = _mm_or_pd(inside, boxes[static_cast<size_t>(b)].inside(x, y));
    bits |= static_cast<uint64_t>(_mm_movemask_pd(inside)) << j;
  }
  return bits;
}

}  // namespace

// The test has no branches: which points stay cannot be predicted. Only the
// rows that stay are written, found from the word of bits, so the stores
// are as many as the rows kept.
template <int Count>
std::optional<KeptRows> rows_beside_boxes(std::span<const Point> points, const Boxes& boxes,
                                          size_t most_kept) noexcept {
  const size_t n = points.size();
  // The pass stops once a word has taken the count beyond most_kept: room
  // for one word more, and the first and the last row.
  const size_t room = std::min(n, most_kept + rows_per_word + 2);
  KeptRows kept;
  try {
    kept.memory_ = MemoryLease(room * (sizeof(Point) + sizeof(int32_t)));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  kept.points_ = static_cast<Point*>(kept.memory_.data());
  kept.rows_ = reinterpret_cast<int32_t*>(kept.points_ + room);
  const std::array<BoxLanes, Count> lanes = lanes_of<Count>(boxes);
  size_t count = 0;
  const auto keep = [&](size_t index) {
    kept.points_[count] = points[index];
    kept.rows_[count] = static_cast<int32_t>(index) + 1;
    ++count;
  };
  // Row 1 and the last row stay whatever they hold.
  keep(0);
  size_t i = 1;
  for (; i + rows_per_word < n; i += rows_per_word) {
    for (uint64_t stay = ~inside_bits<Count>(&points[i], lanes); stay != 0; stay &= stay - 1)
      keep(i + static_cast<size_t>(__builtin_ctzll(stay)));
    if (count > most_kept) return std::nullopt;
  }
  for (; i + 1 < n; ++i) {
    if (!strictly_inside(boxes, points[i])) keep(i);
  }
  keep(n - 1);
  kept.count_ = count;
  return kept;
}

std::optional<KeptRows> rows_beside(std::span<const Point> points, const Boxes& boxes, size_t most_kept) noexcept {
  return boxes.count == 1 ? rows_beside_boxes<1>(points, boxes, most_kept)
                          : rows_beside_boxes<2>(points, boxes, most_kept);
}

}  // namespace quorvel
