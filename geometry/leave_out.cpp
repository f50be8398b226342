#include "geometry/leave_out.h"

#include <algorithm>
#include <new>

#if !defined(__SSE2__)
#error "the filter needs SSE2, as every build of the project uses it"
#endif
#include <emmintrin.h>

namespace quorvel {
namespace {

// How many rows the pass reads between two looks at how many it kept.
constexpr size_t rows_between_checks = size_t{1} << 16;

}  // namespace

std::optional<Box> box_to_leave_out(std::span<const Point> sample) {
  const std::optional<Box> box = box_inside(sample);
  if (!box) return std::nullopt;
  const auto kept = std::count_if(sample.begin(), sample.end(), [&](const Point& p) { return !strictly_inside(*box, p); });
  if (static_cast<size_t>(kept) * 4 > sample.size()) return std::nullopt;
  return box;
}

std::optional<KeptRows> rows_beside(std::span<const Point> points, const Box& box, size_t most_kept) noexcept {
  const size_t n = points.size();
  KeptRows kept;
  try {
    kept.memory_ = MemoryLease(n * (sizeof(Point) + sizeof(int32_t)));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  kept.points_ = static_cast<Point*>(kept.memory_.data());
  kept.rows_ = reinterpret_cast<int32_t*>(kept.points_ + n);
  // Strictly inside: low < p and p < high in both lanes (x, y); a NaN
  // coordinate compares false, so its point stays, as strictly_inside() has it.
  const __m128d low = _mm_set_pd(box.y_low, box.x_low);
  const __m128d high = _mm_set_pd(box.y_high, box.x_high);
  // Row 1 and the last row stay whatever they hold.
  kept.points_[0] = points[0];
  kept.rows_[0] = 1;
  size_t count = 1;
  size_t i = 1;
  while (i + 1 < n) {
    const size_t stop = std::min(n - 1, i + rows_between_checks);
    for (; i < stop; ++i) {
      const __m128d p = _mm_loadu_pd(&points[i].x);
      const int inside = _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(low, p), _mm_cmplt_pd(p, high))) == 3;
      // Every point is written; only the count decides whether it stays.
      _mm_storeu_pd(&kept.points_[count].x, p);
      kept.rows_[count] = static_cast<int32_t>(i) + 1;
      count += static_cast<size_t>(1 - inside);
    }
    if (count > most_kept) return std::nullopt;
  }
  kept.points_[count] = points[n - 1];
  kept.rows_[count] = static_cast<int32_t>(n);
  kept.count_ = count + 1;
  return kept;
}

}  // namespace quorvel
