#include "geometry/inner_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/side.h"

namespace quorvel {
namespace {

// Positive when o -> a -> b turns left.
double turn(const Point& o, const Point& a, const Point& b) {
  return side_value(o.x, o.y, a.x - o.x, a.y - o.y, b.x, b.y);
}

// The points not strictly inside the quadrilateral of the leftmost, lowest,
// rightmost and highest point: only they can be hull vertices, and sorting
// them alone costs a fraction of sorting the whole sample.
std::vector<Point> outside_the_extremes(std::vector<Point> points) {
  const auto by = [&](auto less) { return *std::min_element(points.begin(), points.end(), less); };
  const Point left = by([](const Point& a, const Point& b) { return a.x < b.x; });
  const Point low = by([](const Point& a, const Point& b) { return a.y < b.y; });
  const Point right = by([](const Point& a, const Point& b) { return a.x > b.x; });
  const Point high = by([](const Point& a, const Point& b) { return a.y > b.y; });
  std::erase_if(points, [&](const Point& p) {
    return turn(left, low, p) > 0 && turn(low, right, p) > 0 && turn(right, high, p) > 0 && turn(high, left, p) > 0;
  });
  return points;
}

// The hull counter-clockwise, collinear points dropped (the monotone chain).
std::vector<Point> counter_clockwise_hull(std::vector<Point> points) {
  points = outside_the_extremes(std::move(points));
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

std::optional<Box> box_inside(std::span<const Point> sample) {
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
  for (const Point& p : sample) scaled.push_back({(p.x - mean.x) / half_width, (p.y - mean.y) / half_height});
  const std::vector<Point> hull = counter_clockwise_hull(std::move(scaled));
  if (hull.size() < 3) return std::nullopt;
  // A corner is (±t, ±t); each edge a -> b bounds t for the corners it faces.
  double t = 1;
  for (size_t i = 0; i < hull.size(); ++i) {
    const Point& a = hull[i];
    const Point& b = hull[(i + 1) % hull.size()];
    const double room = turn(a, b, Point{0, 0});  // the mean's distance inside, times the edge's length
    if (!(room > 0)) return std::nullopt;
    for (const double sx : {-1.0, 1.0}) {
      for (const double sy : {-1.0, 1.0}) {
        const double toward = (b.x - a.x) * sy - (b.y - a.y) * sx;
        if (toward < 0) t = std::min(t, room / -toward);
      }
    }
  }
  t *= 0.99;
  if (!(t > 0)) return std::nullopt;
  return Box{mean.x - t * half_width, mean.x + t * half_width, mean.y - t * half_height, mean.y + t * half_height};
}

}  // namespace quorvel
