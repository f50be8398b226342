#include "geometry/hull.h"

#include <algorithm>
#include <cmath>

#include "geometry/error.h"
#include "geometry/quickhull.h"
#include "geometry/side.h"

namespace quorvel {
namespace {

// The hull of a table from which the points strictly inside boxes were left
// out, certified to be the whole table's, or nothing.
//
// A table may come without points known only to lie strictly inside one of
// a few boxes.
// Such a point changes nothing when, for every edge that is split, its side
// value stays below that of the edge's farthest point (then it is never the
// farthest, whichever chain it joins) or, for an edge with no point outside,
// is not positive (then it joins no chain). The side value of a point in a
// box is bounded from the box's corners, and of a point in any of them by
// the greatest of their bounds: exactly, the value is linear in the
// point; each value as computed (two differences, two products, one
// difference) lies within 3.01 * 2^-53 of the `reach` below of the exact
// one, plus 2^-1073 for products that fall below the normal range. The
// bound adds 2^-49 times the reach, more than twice both errors together.
// A coordinate beyond the double range makes the reach infinite or NaN, and
// the bound with it, so that every test fails.

// The most the side value against the edge from (ax, ay) with differences
// (dx, dy), times `sign`, can come to for a point strictly inside the box.
double most_outside_box(const Box& box, double ax, double ay, double dx, double dy, double sign) {
  const auto side = [&](double x, double y) { return sign * side_value(ax, ay, dx, dy, x, y); };
  const double most = std::max(std::max(side(box.x_low, box.y_low), side(box.x_low, box.y_high)),
                               std::max(side(box.x_high, box.y_low), side(box.x_high, box.y_high)));
  const double reach = std::max(std::fabs(box.y_low - ay), std::fabs(box.y_high - ay)) * std::fabs(dx) +
                       std::max(std::fabs(box.x_low - ax), std::fabs(box.x_high - ax)) * std::fabs(dy);
  return most + 0x1p-49 * reach + 0x1p-1070;
}

// The same for a point strictly inside any of the boxes. A NaN bound of one
// box makes the whole bound NaN.
double most_outside(const Boxes& boxes, double ax, double ay, double dx, double dy, double sign) {
  double most = most_outside_box(boxes.box[0], ax, ay, dx, dy, sign);
  for (const Box& box : boxes.all().subspan(1)) {
    const double bound = most_outside_box(box, ax, ay, dx, dy, sign);
    most = std::isnan(bound) || bound > most ? bound : most;
  }
  return most;
}

// Whether no point in the box can be a chain's farthest point, nor make an
// empty chain (no farthest row) non-empty. A NaN bound passes neither test.
bool unaffected(double most, int32_t farthest_row, double farthest_value) {
  return farthest_row == quickhull::no_row ? most <= 0 : most < farthest_value;
}

// Watches the splits of the quickhull on the kept rows: each must be one
// that no point left out in the box could have changed.
class BoxCertificate {
 public:
  explicit BoxCertificate(const Boxes& boxes) noexcept : boxes_(boxes) {}

  // A point left out lies strictly between the least and the greatest x, so
  // it is neither extreme; and it is outside the line L -> R by less than
  // the farthest point above and below it.
  bool first_split(const quickhull::Extremes& by_x, const Point& left, double dx, double dy,
                   const quickhull::FirstSplit& first) const {
    const auto all = boxes_.all();
    return std::all_of(all.begin(), all.end(),
                       [&](const Box& box) { return box.x_low >= by_x.low && box.x_high <= by_x.high; }) &&
           unaffected(most_outside(boxes_, left.x, left.y, dx, dy, 1), first.above_farthest, first.above_value) &&
           unaffected(most_outside(boxes_, left.x, left.y, dx, dy, -1), first.below_farthest, first.below_value);
  }

  // The same for the two edges a split of P -> Q made: P -> F, then F -> Q.
  // (Only the value against F -> Q of a point not outside P -> F counts, so
  // its whole value bounds what counts.)
  bool split(const Point& p, const Point& f, const Point& q, const quickhull::PairSplit& split) const {
    return unaffected(most_outside(boxes_, p.x, p.y, f.x - p.x, f.y - p.y, 1), split.a_farthest(),
                      split.a_farthest_value()) &&
           unaffected(most_outside(boxes_, f.x, f.y, q.x - f.x, q.y - f.y, 1), split.b_farthest(),
                      split.b_farthest_value());
  }

 private:
  const Boxes& boxes_;
};

}  // namespace

std::optional<std::vector<int32_t>> hull_vertices_beside(std::span<const Point> kept, const Boxes& left_out) {
  quickhull::check_size(kept);
  // The tie rules of one row and of a single column are not worth checking
  // against a box: such tables take the usual way.
  if (kept.size() == 1) return std::nullopt;
  const quickhull::Extremes by_x = quickhull::find_extremes(kept, [](const Point& p) { return p.x; });
  if (!(by_x.high > by_x.low)) return std::nullopt;
  const BoxCertificate certificate(left_out);
  return quickhull::Quickhull<BoxCertificate>(kept, certificate).run(by_x);
}

}  // namespace quorvel
