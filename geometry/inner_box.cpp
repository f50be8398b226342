#include "geometry/inner_box.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "geometry/side.h"

namespace quorvel {
namespace {

// Positive when o -> a -> b turns left.
double turn(const Point& o, const Point& a, const Point& b) {
  return side_value(o.x, o.y, a.x - o.x, a.y - o.y, b.x, b.y);
}

// The points not strictly inside the polygon of the extremes in eight
// directions (the least and the greatest x, y, x + y and x - y): only they
// can be hull vertices, and sorting them alone costs a fraction of sorting
// the whole sample.
std::vector<Point> outside_the_extremes(std::vector<Point> points) {
  // Counter-clockwise from the leftmost point: the least of x, x + y, y,
  // y - x, -x, -x - y, -y and x - y, found in one pass.
  std::array<double, 8> least;
  least.fill(std::numeric_limits<double>::infinity());
  std::array<Point, 8> extremes;
  extremes.fill(points.front());
  for (const Point& p : points) {
    const std::array<double, 8> keys = {p.x, p.x + p.y, p.y, p.y - p.x, -p.x, -p.x - p.y, -p.y, p.x - p.y};
    for (size_t d = 0; d < 8; ++d) {
      const bool lower = keys[d] < least[d];
      least[d] = lower ? keys[d] : least[d];
      extremes[d] = lower ? p : extremes[d];
    }
  }
  std::vector<Point> corners;
  for (const Point& e : extremes) {
    if (corners.empty() || e.x != corners.back().x || e.y != corners.back().y) corners.push_back(e);
  }
  while (corners.size() > 1 && corners.back().x == corners.front().x && corners.back().y == corners.front().y)
    corners.pop_back();
  if (corners.size() < 3) return points;
  corners.push_back(corners.front());  // each corner followed by the next, the last by the first
  std::erase_if(points, [&](const Point& p) {
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
      if (!(turn(corners[i], corners[i + 1], p) > 0)) return false;
    }
    return true;
  });
  return points;
}

// The hull counter-clockwise, collinear points dropped (the monotone chain).
// Nothing when more than `most_to_sort` points lie outside the extremes.
std::vector<Point> counter_clockwise_hull(std::vector<Point> points, size_t most_to_sort) {
  points = outside_the_extremes(std::move(points));
  if (points.size() > most_to_sort) return {};
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  return hull;
}

// The frame of `points`: half the sides of their bounding box, about
// `centre` or else the box's centre, with no hull yet; nothing when a
// coordinate is not finite or the box has no inside.
std::optional<SampleHull> frame_of(std::span<const Point> points, std::optional<Point> centre) {
  Point low = points[0], high = points[0];
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double half_width = (high.x - low.x) / 2, half_height = (high.y - low.y) / 2;
  if (!(half_width > 0 && half_height > 0)) return std::nullopt;
  return SampleHull{centre.value_or(Point{low.x + half_width, low.y + half_height}), half_width, half_height, {}};
}

// A point measured from the frame's centre in its half sides, so that
// neither tiny nor huge coordinates reach the ends of the double range.
class InFrame {
 public:
  explicit InFrame(const SampleHull& frame)
      : centre_(frame.mean), per_width_(1 / frame.half_width), per_height_(1 / frame.half_height) {}
  Point operator()(const Point& p) const { return {(p.x - centre_.x) * per_width_, (p.y - centre_.y) * per_height_}; }

 private:
  Point centre_;
  double per_width_, per_height_;
};

}  // namespace

std::optional<SampleHull> sample_hull(std::span<const Point> sample, size_t most_to_sort) {
  if (sample.size() < 3) return std::nullopt;
  Point mean{0, 0};
  for (const Point& p : sample) mean = {mean.x + p.x, mean.y + p.y};
  const double n = static_cast<double>(sample.size());
  std::optional<SampleHull> framed = frame_of(sample, Point{mean.x / n, mean.y / n});
  if (!framed) return std::nullopt;
  std::vector<Point> scaled;
  scaled.reserve(sample.size());
  std::transform(sample.begin(), sample.end(), std::back_inserter(scaled), InFrame(*framed));
  framed->hull = counter_clockwise_hull(std::move(scaled), most_to_sort);
  if (framed->hull.size() < 3) return std::nullopt;
  return framed;
}

std::optional<SampleHull> framed_hull(std::span<const Point> clockwise, std::optional<Point> centre) {
  if (clockwise.size() < 3) return std::nullopt;
  std::optional<SampleHull> framed = frame_of(clockwise, centre);
  if (!framed) return std::nullopt;
  framed->hull.reserve(clockwise.size());
  std::transform(clockwise.rbegin(), clockwise.rend(), std::back_inserter(framed->hull), InFrame(*framed));
  return framed;
}

std::optional<Box> box_inside(const SampleHull& sample, double width, double height) {
  const std::vector<Point>& hull = sample.hull;
  // A corner is (±t width, ±t height); each edge a -> b bounds t for the
  // corners it faces.
  double t = 1 / std::max(width, height);
  for (size_t i = 0; i < hull.size(); ++i) {
    const Point& a = hull[i];
    const Point& b = hull[(i + 1) % hull.size()];
    const double room = turn(a, b, Point{0, 0});  // the mean's distance inside, times the edge's length
    if (!(room > 0)) return std::nullopt;
    for (const double sx : {-width, width}) {
      for (const double sy : {-height, height}) {
        const double toward = (b.x - a.x) * sy - (b.y - a.y) * sx;
        if (toward < 0) t = std::min(t, room / -toward);
      }
    }
  }
  t *= 0.999;
  if (!(t > 0)) return std::nullopt;
  const double half_x = t * width * sample.half_width, half_y = t * height * sample.half_height;
  return Box{sample.mean.x - half_x, sample.mean.x + half_x, sample.mean.y - half_y, sample.mean.y + half_y};
}

std::optional<Box> box_inside(std::span<const Point> sample) {
  const std::optional<SampleHull> hull = sample_hull(sample, sample.size());
  if (!hull) return std::nullopt;
  return box_inside(*hull, 1, 1);
}

}  // namespace quorvel
