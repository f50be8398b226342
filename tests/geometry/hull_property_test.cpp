// Seeded random point sets through the hull builder, checked two ways:
//   - geometric properties, decided with exact integer orientation: every
//     point inside or on the hull, no reflex turn, distinct rows, the first
//     vertex the leftmost by the tie rule, at most 128 vertices;
//   - bit-for-bit agreement with the plain quickhull (arrays and branches,
//     straight from the method's description), so an optimisation that changes any row is caught even
//     where the geometry would still look right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "geometry/hull.h"
#include "tests/geometry/plain_quickhull.h"

namespace quorvel {
namespace {

// ---------------------------------------------------------------------------
// Point sets. Every coordinate is an integer times a power of two, so the
// integers can be recovered exactly and orientation decided in 64-bit
// arithmetic (|integer| < 2^29 keeps every product and sum in range).

struct PointSet {
  std::vector<Point> points;
  double scale = 1;          // coordinate = integer * scale
  bool exact_input = false;  // side values free of rounding: no tolerance
};

int64_t integer_of(double coordinate, double scale) { return static_cast<int64_t>(coordinate / scale); }

int64_t uniform_int(std::mt19937_64& rng, int64_t low, int64_t high) {
  return low + static_cast<int64_t>(rng() % static_cast<uint64_t>(high - low + 1));
}

double unit(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1p-53; }

int32_t random_size(std::mt19937_64& rng) {
  static const int32_t sizes[] = {1, 2, 3, 4, 5, 8, 17, 100, 1000, 3000};
  return sizes[rng() % std::size(sizes)];
}

constexpr int64_t big = int64_t{1} << 28;

PointSet uniform(std::mt19937_64& rng) {
  PointSet set{{}, 0x1p-28};
  const int32_t n = random_size(rng);
  for (int32_t k = 0; k < n; ++k)
    set.points.push_back({uniform_int(rng, -big, big) * set.scale, uniform_int(rng, -big, big) * set.scale});
  return set;
}

PointSet gaussian(std::mt19937_64& rng) {
  PointSet set{{}, 0x1p-24};
  const int32_t n = random_size(rng);
  auto draw = [&] {
    const double g = std::sqrt(-2 * std::log(1 - unit(rng))) * std::cos(2 * std::numbers::pi * unit(rng));
    return std::clamp(std::round(g * 0x1p24), -double(big), double(big)) * set.scale;
  };
  for (int32_t k = 0; k < n; ++k) {
    const double x = draw();
    set.points.push_back({x, draw()});
  }
  return set;
}

// Points near a circle (rounded to the integer grid), with or without
// points inside; more than 128 on the rim make the hull fail.
PointSet circle(std::mt19937_64& rng) {
  PointSet set{{}, 1};
  const int32_t rim = static_cast<int32_t>(uniform_int(rng, 3, 140));
  const int32_t inside = rng() % 2 ? static_cast<int32_t>(uniform_int(rng, 1, 500)) : 0;
  const double phase = unit(rng);
  for (int32_t k = 0; k < rim; ++k) {
    const double angle = phase + 2 * std::numbers::pi * k / rim;
    set.points.push_back({std::round(big * std::cos(angle)), std::round(big * std::sin(angle))});
  }
  for (int32_t k = 0; k < inside; ++k) {
    const double angle = 2 * std::numbers::pi * unit(rng);
    const double radius = 0.9 * big * unit(rng);
    const auto at = set.points.begin() + static_cast<ptrdiff_t>(rng() % (set.points.size() + 1));
    set.points.insert(at, {std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
  }
  return set;
}

// Few distinct points, each repeated many times in random order.
PointSet duplicates(std::mt19937_64& rng) {
  PointSet set{{}, 1, true};
  const int32_t distinct = static_cast<int32_t>(uniform_int(rng, 1, 6));
  std::vector<Point> pool;
  for (int32_t k = 0; k < distinct; ++k)
    pool.push_back({double(uniform_int(rng, -4, 4)), double(uniform_int(rng, -4, 4))});
  const int32_t n = random_size(rng);
  for (int32_t k = 0; k < n; ++k) set.points.push_back(pool[rng() % pool.size()]);
  return set;
}

// Points on one line with an integer direction, in random order.
PointSet collinear(std::mt19937_64& rng) {
  PointSet set{{}, 1, true};
  const int64_t x0 = uniform_int(rng, -50, 50), y0 = uniform_int(rng, -50, 50);
  const int64_t dx = uniform_int(rng, -3, 3), dy = uniform_int(rng, -3, 3);
  const int32_t n = random_size(rng);
  for (int32_t k = 0; k < n; ++k) {
    const int64_t t = uniform_int(rng, -100, 100);
    set.points.push_back({double(x0 + t * dx), double(y0 + t * dy)});
  }
  return set;
}

// A small integer grid: many ties for the extremes and the farthest points.
PointSet grid(std::mt19937_64& rng) {
  PointSet set{{}, 1, true};
  const int64_t width = uniform_int(rng, 1, 8), height = uniform_int(rng, 1, 8);
  const int32_t n = random_size(rng);
  for (int32_t k = 0; k < n; ++k)
    set.points.push_back({double(uniform_int(rng, 0, width)), double(uniform_int(rng, 0, height))});
  return set;
}

// Points on two or three vertical lines: vertical hull edges full of points.
PointSet vertical_lines(std::mt19937_64& rng) {
  PointSet set{{}, 1, true};
  const double columns[] = {-3, 0, double(uniform_int(rng, 1, 5))};
  const size_t used = rng() % 2 ? 2 : 3;
  const int32_t n = random_size(rng);
  for (int32_t k = 0; k < n; ++k)
    set.points.push_back({columns[rng() % used], double(uniform_int(rng, -20, 20))});
  return set;
}

// ---------------------------------------------------------------------------
// Checks.

struct Exact {
  int64_t x, y;
};

// Twice the signed area of (a, b, c): positive when c lies left of a -> b.
int64_t orientation(Exact a, Exact b, Exact c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The first row with the least coordinate, except that the last row wins
// when it holds the least and the first row is strictly greater.
template <class Coordinate>
int32_t lowest_by_tie_rule(const std::vector<Point>& points, Coordinate c) {
  const int32_t m = static_cast<int32_t>(points.size());
  double least = c(points[0]);
  for (const Point& p : points) least = std::min(least, c(p));
  if (c(points[m - 1]) == least && c(points[0]) > least) return m;
  for (int32_t r = 1; r <= m; ++r)
    if (c(points[r - 1]) == least) return r;
  return 0;
}

void check_properties(const PointSet& set, const std::vector<int32_t>& rows) {
  const std::vector<Point>& points = set.points;
  const int32_t m = static_cast<int32_t>(points.size());
  ASSERT_FALSE(rows.empty());
  ASSERT_LE(rows.size(), size_t(max_hull_vertices));
  for (int32_t r : rows) ASSERT_TRUE(r >= 1 && r <= m) << r;
  ASSERT_EQ(std::set<int32_t>(rows.begin(), rows.end()).size(), rows.size()) << "a row repeats";

  const bool single_column =
      std::all_of(points.begin(), points.end(), [&](const Point& p) { return p.x == points[0].x; });
  if (single_column) {
    EXPECT_EQ(rows[0], lowest_by_tie_rule(points, [](const Point& p) { return p.y; }));
  } else {
    EXPECT_EQ(rows[0], lowest_by_tie_rule(points, [](const Point& p) { return p.x; }));
  }

  std::vector<Exact> exact;
  for (const Point& p : points) exact.push_back({integer_of(p.x, set.scale), integer_of(p.y, set.scale)});
  auto vertex = [&](size_t v) { return exact[size_t(rows[v % rows.size()]) - 1]; };

  // Distinct rows may still share coordinates only when the hull is a single
  // point; otherwise every vertex is a distinct location.
  const size_t h = rows.size();
  for (size_t v = 0; v < h && h > 1; ++v) {
    const Exact a = vertex(v), b = vertex(v + 1);
    ASSERT_FALSE(a.x == b.x && a.y == b.y) << "vertices " << v << " and " << v + 1 << " coincide";
  }

  // Clockwise: no turn to the left. Straight turns are legitimate (a tie for
  // the farthest point, the leftmost or rightmost inside a vertical edge).
  if (h >= 3) {
    bool some_turn = false;
    for (size_t v = 0; v < h; ++v) {
      const int64_t turn = orientation(vertex(v), vertex(v + 1), vertex(v + 2));
      EXPECT_LE(turn, 0) << "left turn at vertex " << v + 1;
      some_turn |= turn < 0;
    }
    EXPECT_TRUE(some_turn);
    // Once round: x rises to the rightmost vertex and falls back after it.
    size_t v = 1;
    while (v < h && vertex(v).x >= vertex(v - 1).x) ++v;
    while (v < h && vertex(v).x <= vertex(v - 1).x) ++v;
    EXPECT_EQ(v, h) << "the vertices wind more than once";
  }

  // Every point inside or on the hull. With exact side values the test is
  // tolerance-free; otherwise a point may lie outside by the rounding of the
  // side value that dropped it.
  if (h < 2) {
    for (const Exact& p : exact) ASSERT_TRUE(p.x == vertex(0).x && p.y == vertex(0).y);
    return;
  }
  for (size_t v = 0; v < h; ++v) {
    const Exact a = vertex(v), b = vertex(v + 1);
    for (size_t k = 0; k < exact.size(); ++k) {
      const Exact p = exact[k];
      int64_t tolerance = 0;
      if (!set.exact_input)
        tolerance = static_cast<int64_t>(
            0x1p-40 * (std::abs(double(b.x - a.x) * double(p.y - a.y)) +
                       std::abs(double(b.y - a.y) * double(p.x - a.x))));
      if (h == 2) {
        // A segment: every point on its line, between its ends.
        ASSERT_LE(std::abs(orientation(a, b, p)), tolerance) << "row " << k + 1 << " off the segment";
      } else {
        ASSERT_LE(orientation(a, b, p), tolerance) << "row " << k + 1 << " outside edge " << v + 1;
      }
    }
  }
}

// The plain quickhull's rows, or its failure.
std::optional<Failure> plain_rows_or_failure(const std::vector<Point>& points, std::vector<int32_t>& rows) {
  try {
    rows = plain::plain_quickhull(points);
  } catch (const GeometryError& e) {
    return e.failure();
  }
  return std::nullopt;
}

struct Family {
  std::string name;
  PointSet (*make)(std::mt19937_64&);
};

void PrintTo(const Family& f, std::ostream* out) { *out << f.name; }

class RandomSets : public testing::TestWithParam<Family> {};

TEST_P(RandomSets, AgreeWithThePlainQuickhullAndFormAConvexHull) {
  constexpr int32_t sets_per_family = 300;
  for (int32_t seed = 1; seed <= sets_per_family; ++seed) {
    std::mt19937_64 rng(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + GetParam().name.size());
    const PointSet set = GetParam().make(rng);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << set.points.size() << " points");

    std::vector<int32_t> expected;
    const std::optional<Failure> expected_failure = plain_rows_or_failure(set.points, expected);
    std::vector<int32_t> rows;
    try {
      rows = hull_vertices(set.points);
    } catch (const GeometryError& e) {
      ASSERT_EQ(expected_failure, e.failure());
      continue;
    }
    ASSERT_FALSE(expected_failure) << "the plain quickhull fails, the hull builder does not";
    ASSERT_EQ(rows, expected);
    check_properties(set, rows);
    if (testing::Test::HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RandomSets,
                         testing::Values(Family{"uniform", uniform}, Family{"gaussian", gaussian},
                                         Family{"circle", circle}, Family{"duplicates", duplicates},
                                         Family{"collinear", collinear}, Family{"grid", grid},
                                         Family{"vertical_lines", vertical_lines}),
                         [](const testing::TestParamInfo<Family>& info) { return info.param.name; });

// Full-precision doubles: the rows must agree with the plain quickhull bit
// for bit and start at the leftmost point. Points scattered over the
// unit square, and points on a line through rounded coordinates, whose side
// values are rounding noise: there, every decision depends on the exact
// operations of the side value.
TEST(RandomSets, FullPrecisionDoublesAgreeWithThePlainQuickhull) {
  std::mt19937_64 rng(2024);
  for (int32_t round = 0; round < 400; ++round) {
    std::vector<Point> points(static_cast<size_t>(random_size(rng)));
    const double slope = unit(rng) * 4 - 2, offset = unit(rng);
    for (Point& p : points) {
      const double x = unit(rng) * 10;
      p = round % 2 ? Point{x, unit(rng)} : Point{x, x * slope + offset};
    }
    std::vector<int32_t> expected;
    ASSERT_FALSE(plain_rows_or_failure(points, expected));
    const std::vector<int32_t> rows = hull_vertices(points);
    ASSERT_EQ(rows, expected) << "round " << round;
    EXPECT_EQ(rows[0], lowest_by_tie_rule(points, [](const Point& p) { return p.x; }));
  }
}

// A large set through both: long chains, many splits per edge.
TEST(RandomSets, LargeSetsAgreeWithThePlainQuickhull) {
  std::mt19937_64 rng(7);
  for (int32_t n : {100000, 300000}) {
    std::vector<Point> points(static_cast<size_t>(n));
    for (Point& p : points) p = {unit(rng), unit(rng) * 3 - 1};
    std::vector<int32_t> expected;
    ASSERT_FALSE(plain_rows_or_failure(points, expected));
    EXPECT_EQ(hull_vertices(points), expected) << n << " points";
  }
}

}  // namespace
}  // namespace quorvel
