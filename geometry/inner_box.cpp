#include "geometry/inner_box.h"

#include <algorithm>
#include <array>
#include <cmath>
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

}  // namespace

std::optional<SampleHull> sample_hull(std::span<const Point> sample, size_t most_to_sort) {
  if (sample.size() < 3) return std::nullopt;
  Point mean{0, 0}, low = sample[0], high = sample[0];
  for (const Point& p : sample) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    mean.x += p.x;
    mean.y += p.y;
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double n = static_cast<double>(sample.size());
  mean = {mean.x / n, mean.y / n};
  const double half_width = (high.x - low.x) / 2, half_height = (high.y - low.y) / 2;
  if (!(half_width > 0 && half_height > 0)) return std::nullopt;
  // Measured from the mean in half the bounding box's sides, so that neither
  // tiny nor huge coordinates reach the ends of the double range.
  std::vector<Point> scaled;
  scaled.reserve(sample.size());
  const double per_width = 1 / half_width, per_height = 1 / half_height;
  for (const Point& p : sample) scaled.push_back({(p.x - mean.x) * per_width, (p.y - mean.y) * per_height});
  std::vector<Point> hull = counter_clockwise_hull(std::move(scaled), most_to_sort);
  if (hull.size() < 3) return std::nullopt;
  return SampleHull{mean, half_width, half_height, std::move(hull)};
}

std::optional<SampleHull> framed_hull(std::span<const Point> clockwise, std::optional<Point> centre) {
  if (clockwise.size() < 3) return std::nullopt;
  Point low = clockwise[0], high = clockwise[0];
  for (const Point& p : clockwise) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double half_width = (high.x - low.x) / 2, half_height = (high.y - low.y) / 2;
  if (!(half_width > 0 && half_height > 0)) return std::nullopt;
  const Point c = centre.value_or(Point{low.x + half_width, low.y + half_height});
  const double per_width = 1 / half_width, per_height = 1 / half_height;
  SampleHull framed{c, half_width, half_height, {}};
  framed.hull.reserve(clockwise.size());
  for (auto p = clockwise.rbegin(); p != clockwise.rend(); ++p)
    framed.hull.push_back({(p->x - c.x) * per_width, (p->y - c.y) * per_height});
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
