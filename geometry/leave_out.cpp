#include "geometry/leave_out.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <utility>

#if !defined(__SSE2__)
#error "the filter needs SSE2, as every build of the project uses it"
#endif
#include <emmintrin.h>

namespace quorvel {
namespace {

// What the choice of boxes weighs, in tenths of a nanosecond as bench/
// measured them: testing a row against one box and against a cross (two
// comparisons a row for each box bound the pass), and, for each row that
// stays, writing it and its share of the quickhull.
constexpr size_t one_box_test = 4;
constexpr size_t cross_test = 6;
constexpr size_t kept_row = 45;
// The quickhull's work for each row of a table that is not filtered.
constexpr size_t quickhull_row = 40;

// The crosses tried: a wide box and a tall one, their half sides in the
// ratio 1 : r of the bounding box's. 0.618 gives the largest cross in a
// circle; nearer 1 the cross fits a square whose corners a sample's hull
// cuts off.
constexpr std::array<double, 4> cross_ratios = {0.618, 0.8, 0.9, 0.95};

double area(const Box& b) { return (b.x_high - b.x_low) * (b.y_high - b.y_low); }

// The cross of the largest area inside `fit`.
std::optional<Boxes> largest_cross(const SampleHull& fit) {
  std::optional<Boxes> best;
  double best_area = 0;
  for (const double r : cross_ratios) {
    const std::optional<Box> wide = box_inside(fit, 1, r);
    const std::optional<Box> tall = box_inside(fit, r, 1);
    if (!wide || !tall) continue;
    const double overlap = (std::min(wide->x_high, tall->x_high) - std::max(wide->x_low, tall->x_low)) *
                           (std::min(wide->y_high, tall->y_high) - std::max(wide->y_low, tall->y_low));
    const double cross_area = area(*wide) + area(*tall) - overlap;
    if (cross_area > best_area) {
      best = Boxes(*wide, *tall);
      best_area = cross_area;
    }
  }
  return best;
}

size_t rows_kept_beside(std::span<const Point> sample, const Boxes& boxes) {
  return static_cast<size_t>(
      std::count_if(sample.begin(), sample.end(), [&](const Point& p) { return !strictly_inside(boxes, p); }));
}

}  // namespace

size_t plain_cost(std::span<const Point> sample) { return quickhull_row * sample.size(); }

std::optional<BoxChoice> choose_boxes(std::span<const Point> sample, const SampleHull& fit, size_t most_cost) {
  std::optional<BoxChoice> best;
  const auto consider = [&](const Boxes& boxes) {
    const size_t kept = rows_kept_beside(sample, boxes);
    if (kept * 3 > sample.size()) return;
    const size_t cost = (boxes.count == 1 ? one_box_test : cross_test) * sample.size() + kept_row * kept;
    if (cost <= (best ? best->cost : most_cost)) best = BoxChoice{boxes, cost};
  };
  if (const std::optional<Boxes> cross = largest_cross(fit)) consider(*cross);
  if (const std::optional<Box> one = box_inside(fit, 1, 1)) consider(Boxes(*one));
  return best;
}

std::optional<SampleChoice> choose_sample_boxes(std::span<const Point> sample) {
  // Where half the sample is near the hull's edges, no box inside leaves
  // out enough.
  std::optional<SampleHull> hull = sample_hull(sample, sample.size() / 2);
  if (!hull) return std::nullopt;
  const std::optional<BoxChoice> choice = choose_boxes(sample, *hull, plain_cost(sample) / 4 * 3);
  if (!choice) return std::nullopt;
  return SampleChoice{std::move(*hull), *choice};
}

std::optional<Boxes> boxes_to_leave_out(std::span<const Point> sample) {
  const std::optional<SampleChoice> chosen = choose_sample_boxes(sample);
  if (!chosen) return std::nullopt;
  return chosen->choice.boxes;
}

namespace {

// How many rows the pass tests before it writes those that stay: one bit
// each in a word.
constexpr size_t rows_per_word = 64;
// Room beyond most_kept: a word more for each of two stages, and the first
// and the last row.
constexpr size_t extra_room = 2 * rows_per_word + 2;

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

std::optional<KeptRows> KeptRows::with_room(size_t most_kept) noexcept {
  KeptRows kept;
  const size_t room = most_kept + extra_room;
  try {
    kept.memory_ = MemoryLease(room * (sizeof(Point) + sizeof(int32_t)));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  kept.points_ = static_cast<Point*>(kept.memory_.data());
  kept.rows_ = reinterpret_cast<int32_t*>(kept.points_ + room);
  kept.most_kept_ = most_kept;
  return kept;
}

void KeptRows::take(std::span<const Point> points, size_t index) noexcept {
  points_[count_] = points[index];
  rows_[count_] = static_cast<int32_t>(index) + 1;
  ++count_;
}

// The test has no branches: which points stay cannot be predicted. Only the
// rows that stay are written, found from the word of bits, so the stores
// are as many as the rows kept.
template <int Count>
bool KeptRows::take_beside_boxes(std::span<const Point> points, size_t first, size_t end,
                                 const Boxes& boxes) noexcept {
  const std::array<BoxLanes, Count> lanes = lanes_of<Count>(boxes);
  size_t i = first;
  for (; i + rows_per_word <= end; i += rows_per_word) {
    for (uint64_t stay = ~inside_bits<Count>(&points[i], lanes); stay != 0; stay &= stay - 1)
      take(points, i + static_cast<size_t>(__builtin_ctzll(stay)));
    if (count_ > most_kept_) return false;
  }
  for (; i < end; ++i) {
    if (!strictly_inside(boxes, points[i])) take(points, i);
  }
  return count_ <= most_kept_ + rows_per_word;
}

bool KeptRows::take_beside(std::span<const Point> points, size_t first, size_t end, const Boxes& boxes) noexcept {
  return boxes.count == 1 ? take_beside_boxes<1>(points, first, end, boxes)
                          : take_beside_boxes<2>(points, first, end, boxes);
}

}  // namespace quorvel
