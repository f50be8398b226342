#include "bench/point_sets.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>

namespace quorvel::bench {
namespace {

// std::mt19937_64's output is fixed by the standard; the library's
// distributions are not, so the conversions to doubles are written here.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1), from the top 53 bits of one draw.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

  // Uniform in [0, bound); the modulo bias is far below anything measurable.
  size_t below(size_t bound) { return static_cast<size_t>(engine_() % bound); }

  // Two independent standard normal values (Box-Muller).
  std::pair<double, double> normal_pair() {
    const double u = 1.0 - unit();  // in (0, 1], so the logarithm is finite
    const double v = unit();
    const double radius = std::sqrt(-2.0 * std::log(u));
    const double angle = 2.0 * std::numbers::pi * v;
    return {radius * std::cos(angle), radius * std::sin(angle)};
  }

 private:
  std::mt19937_64 engine_;
};

uint64_t seed_for(PointSetKind kind, size_t size) {
  return 0x51ED'0000'0000'0000ULL ^ (static_cast<uint64_t>(kind) << 40) ^ static_cast<uint64_t>(size);
}

void fill_square(std::vector<Point>& points, SeededRandom& random) {
  for (Point& p : points) {
    p.x = random.unit();
    p.y = random.unit();
  }
}

void fill_gaussian(std::vector<Point>& points, SeededRandom& random) {
  for (Point& p : points) {
    const auto [x, y] = random.normal_pair();
    p = {x, y};
  }
}

// The circle points sit at equal angles on the unit circle. The others are
// uniform in a disc just inside the circle of the polygon's edge midpoints,
// so they crowd the hull edges yet none of them is on or outside the hull.
void fill_circle(std::vector<Point>& points, SeededRandom& random) {
  const double step = 2.0 * std::numbers::pi / points_on_circle;
  const double inner_radius = std::cos(step / 2.0) * (1.0 - 1e-9);
  size_t row = 0;
  for (; row < points.size() && row < points_on_circle; ++row) {
    const double angle = step * static_cast<double>(row);
    points[row] = {std::cos(angle), std::sin(angle)};
  }
  for (; row < points.size(); ++row) {
    const double radius = inner_radius * std::sqrt(random.unit());
    const double angle = 2.0 * std::numbers::pi * random.unit();
    points[row] = {radius * std::cos(angle), radius * std::sin(angle)};
  }
}

// The vertices of a 120-gon on the unit circle; every other point on one of
// its edges, moved inwards by at most 1e-9 of its distance from the centre.
void fill_near_edges(std::vector<Point>& points, SeededRandom& random) {
  const double step = 2.0 * std::numbers::pi / points_on_circle;
  for (size_t row = 0; row < points.size(); ++row) {
    const double a = step * static_cast<double>(row % points_on_circle);
    const Point from{std::cos(a), std::sin(a)};
    if (row < points_on_circle) {
      points[row] = from;
      continue;
    }
    const Point to{std::cos(a + step), std::sin(a + step)};
    const double t = random.unit();
    const double inward = 1.0 - 1e-9 * (0.5 + 0.5 * random.unit());
    points[row] = {inward * (from.x + t * (to.x - from.x)), inward * (from.y + t * (to.y - from.y))};
  }
}

// 128 vertices on the unit circle, the largest hull a call may give; the
// other points well inside.
void fill_polygon128(std::vector<Point>& points, SeededRandom& random) {
  constexpr size_t vertices = 128;
  for (size_t row = 0; row < points.size(); ++row) {
    const double angle = 2.0 * std::numbers::pi * (row < vertices ? static_cast<double>(row) / vertices : random.unit());
    const double radius = row < vertices ? 1.0 : 0.9 * std::sqrt(random.unit());
    points[row] = {radius * std::cos(angle), radius * std::sin(angle)};
  }
}

void shuffle(std::vector<Point>& points, SeededRandom& random) {
  for (size_t i = points.size(); i > 1; --i) std::swap(points[i - 1], points[random.below(i)]);
}

}  // namespace

std::string_view point_set_name(PointSetKind kind) {
  switch (kind) {
    case PointSetKind::square: return "square";
    case PointSetKind::gaussian: return "gaussian";
    case PointSetKind::circle: return "circle";
    case PointSetKind::near_edges: return "near_edges";
    case PointSetKind::polygon128: return "polygon128";
  }
  return "unknown";
}

std::vector<Point> make_point_set(PointSetKind kind, size_t size) {
  SeededRandom random(seed_for(kind, size));
  std::vector<Point> points(size);
  switch (kind) {
    case PointSetKind::square: fill_square(points, random); break;
    case PointSetKind::gaussian: fill_gaussian(points, random); break;
    case PointSetKind::circle:
      fill_circle(points, random);
      shuffle(points, random);
      break;
    case PointSetKind::near_edges:
      fill_near_edges(points, random);
      shuffle(points, random);
      break;
    case PointSetKind::polygon128:
      fill_polygon128(points, random);
      shuffle(points, random);
      break;
  }
  return points;
}

}  // namespace quorvel::bench
