#include "geometry/hull.h"

#include <algorithm>
#include <array>
#include <vector>

#include "geometry/error.h"
#include "geometry/inner_box.h"
#include "geometry/leave_out.h"
#include "geometry/quickhull.h"

namespace quorvel {
namespace {

using quickhull::Extremes;
using quickhull::find_extremes;

// The plain hull: no split is watched.
struct NoCertificate {
  bool first_split(const Extremes&, const Point&, double, double, const quickhull::FirstSplit&) const {
    return true;
  }
  bool split(const Point&, const Point&, const Point&, const quickhull::PairSplit&) const { return true; }
};

// All points share one x: the lowest and the highest point, or the one point
// when they coincide.
std::vector<int32_t> single_column(std::span<const Point> points) {
  const Extremes by_y = find_extremes(points, [](const Point& p) { return p.y; });
  return allocating([&] {
    if (by_y.high == by_y.low) return std::vector<int32_t>{by_y.low_row};
    return std::vector<int32_t>{by_y.low_row, by_y.high_row};
  });
}

// From this many points on, the points inside boxes found from a sample
// are left out before the quickhull. The sample and its boxes cost about
// 12 us, about what the quickhull of 3,000 points takes: below this size,
// on a table where the filter is not worth it (the circle set of bench/),
// they cost more than 4 % (bench/README.md).
constexpr size_t least_points_to_filter = 65536;
// The filter pays only where it leaves out most points: it is tried only
// where the sample says so (choose_sample_boxes()), and it stops where the pass
// finds more than 3/8 of the rows staying.
constexpr size_t most_kept_eighths = 3;

// How many rows the sample takes: 1,024, and one in 1,024 of a larger
// table, up to 8,192. The second stage of the pass finds its boxes from far
// more rows, where their hull has at most 128 vertices; where it has more
// (a round hull of many rows), the sample's boxes stay, and a larger sample
// reaches nearer the table's hull, so they leave out more.
int32_t sample_size(size_t rows) {
  return static_cast<int32_t>(std::clamp<size_t>(rows / 1024, sampled_rows, 8 * sampled_rows));
}

// The first stage of the pass: its rows are a far larger sample, from whose
// kept rows larger boxes are found for the rest. A sixteenth of the table,
// at most 2^18 rows, whose kept rows' hull costs a few per cent of the pass.
size_t first_stage_rows(size_t rows) { return std::min<size_t>(rows / 16, size_t{1} << 18); }

// Boxes inside the hull of the rows the first stage kept (a subset of the
// table, so its hull lies inside the table's), about the sample's mean or
// the hull's middle, where the sample says they cost less than `first`'s;
// nothing otherwise.
std::optional<BoxChoice> second_stage_boxes(std::span<const Point> sample, const SampleHull& frame,
                                            const KeptRows& kept, const BoxChoice& first) {
  std::vector<int32_t> rows;
  try {
    rows = hull_vertices_unfiltered(kept.points());
  } catch (const GeometryError&) {
    return std::nullopt;  // more than 128 vertices, say: the first boxes go on
  }
  std::vector<Point> clockwise = allocating([&] { return std::vector<Point>(rows.size()); });
  for (size_t v = 0; v < rows.size(); ++v) clockwise[v] = kept.points()[static_cast<size_t>(rows[v]) - 1];
  std::optional<BoxChoice> best;
  for (const std::optional<Point> centre : {std::optional<Point>(frame.mean), std::optional<Point>()}) {
    const std::optional<SampleHull> hull = framed_hull(clockwise, centre);
    if (!hull) continue;
    const size_t most = best ? best->cost : first.cost - 1;
    if (std::optional<BoxChoice> choice = choose_boxes(sample, *hull, most)) best = choice;
  }
  return best;
}

}  // namespace

// The hull of the table from the rows that stay beside boxes inside the hull
// of a sample, when the certification says it is the whole table's; nothing
// when the filter is not worth trying or the certification cannot say so.
// The pass runs in two stages: the first leaves out the sample's boxes, the
// second boxes found from what the first kept, where they leave out more.
std::optional<std::vector<int32_t>> hull_vertices_filtered(std::span<const Point> points) {
  if (points.size() < 2) return std::nullopt;
  quickhull::check_size(points);
  const size_t n = points.size();
  const int32_t count = sample_size(n);
  std::vector<Point> sample = allocating([&] { return std::vector<Point>(static_cast<size_t>(count)); });
  for (int32_t k = 0; k < count; ++k)
    sample[static_cast<size_t>(k)] = points[sampled_row(k, static_cast<int32_t>(n), count) - 1];
  const std::optional<SampleChoice> chosen = choose_sample_boxes(sample);
  if (!chosen) return std::nullopt;
  const BoxChoice& first = chosen->choice;
  std::optional<KeptRows> kept = KeptRows::with_room(n / 8 * most_kept_eighths);
  if (!kept) return std::nullopt;
  // Row 1 and the last row stay whatever they hold.
  kept->take(points, 0);
  const size_t stage_end = std::max<size_t>(1, first_stage_rows(n));
  if (!kept->take_beside(points, 1, stage_end, first.boxes)) return std::nullopt;
  Boxes left_out = first.boxes;
  Boxes rest = first.boxes;
  if (const std::optional<BoxChoice> second = second_stage_boxes(sample, chosen->hull, *kept, first)) {
    if (left_out.add(second->boxes)) rest = second->boxes;
  }
  if (!kept->take_beside(points, stage_end, n - 1, rest)) return std::nullopt;
  kept->take(points, n - 1);
  std::optional<std::vector<int32_t>> rows = hull_vertices_beside(kept->points(), left_out);
  if (rows) {
    for (int32_t& row : *rows) row = kept->whole_row(row);
  }
  return rows;
}

namespace {

// One point, one column, or the quickhull of every point; `filter` tries the
// filtered quickhull first where it is worth trying.
std::vector<int32_t> hull(std::span<const Point> points, bool filter) {
  quickhull::check_size(points);
  // One row is its own hull. Answered first because a NaN coordinate defeats
  // the equality tests of the single-column case, and the row would be
  // listed as both the leftmost and the rightmost point.
  if (points.size() == 1) return allocating([] { return std::vector<int32_t>{1}; });
  // Tried before the extremes are looked for: the filtered quickhull finds
  // those of the rows it keeps, which are the whole table's when it is
  // certified, so a pass over every row is saved.
  if (filter && points.size() >= least_points_to_filter) {
    try {
      if (std::optional<std::vector<int32_t>> rows = hull_vertices_filtered(points)) return std::move(*rows);
    } catch (const GeometryError& e) {
      // The filter's own memory may be what was missing: the whole table's
      // hull decides.
      if (e.failure() != Failure::MemoryExhausted) throw;
    }
  }
  const Extremes by_x = find_extremes(points, [](const Point& p) { return p.x; });
  if (by_x.high == by_x.low) return single_column(points);
  const NoCertificate none;
  return *quickhull::Quickhull<NoCertificate>(points, none).run(by_x);
}

}  // namespace

// The strategy, in one place: one point, one column, the filtered quickhull
// where it is worth trying and certified, the quickhull of every point.
std::vector<int32_t> hull_vertices(std::span<const Point> points) { return hull(points, true); }

std::vector<int32_t> hull_vertices_unfiltered(std::span<const Point> points) { return hull(points, false); }

}  // namespace quorvel
