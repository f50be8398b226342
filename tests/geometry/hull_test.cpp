// The hull's rows where coordinates alone cannot tell them (copies of a
// point, ties the fixtures in tests/fixtures/hull.txt do not hold, NaN), and
// the 128-vertex limit with points inside the rim. The fixtures hold the
// other small sets and the failure for no points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "geometry/hull.h"

namespace quorvel {
namespace {

struct HullCase {
  std::string name;
  std::vector<Point> points;
  std::vector<int32_t> rows;
};

void PrintTo(const HullCase& c, std::ostream* out) { *out << c.name; }

class HullRows : public testing::TestWithParam<HullCase> {};

TEST_P(HullRows, AreTheExpectedRowsClockwiseFromTheLeftmost) {
  EXPECT_EQ(hull_vertices(GetParam().points), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    SmallSets, HullRows,
    testing::Values(
        HullCase{"copy_of_the_leftmost_is_dropped", {{0, 0}, {2, 0}, {0, 0}, {1, 1}}, {1, 4, 2}},
        HullCase{"tie_for_leftmost_first_row_kept", {{0, 3}, {0, 1}, {2, 9}, {5, 0}}, {1, 3, 4, 2}},
        // x_1 <= x_m makes row m the provisional rightmost; row 2 only equals it.
        HullCase{"tie_for_rightmost_last_row_first", {{0, 0}, {3, 2}, {1, 5}, {3, -1}}, {1, 3, 2, 4}},
        HullCase{"tie_for_farthest_below_keeps_the_first",
                 {{0, 0}, {4, 0}, {2, -2}, {1, -2}, {3, -2}}, {1, 2, 5, 3, 4}},
        HullCase{"all_x_equal", {{1, 5}, {1, 2}, {1, 9}, {1, 2}}, {4, 3}},
        HullCase{"all_x_equal_first_row_lowest", {{1, 2}, {1, 9}, {1, 5}, {1, 2}}, {1, 2}},
        HullCase{"all_points_coincide", {{2, 7}, {2, 7}, {2, 7}}, {1}},
        HullCase{"single_point_nan_x_listed_once", {{std::nan(""), 1}}, {1}},
        HullCase{"single_point_nan_y_listed_once", {{1, std::nan("")}}, {1}},
        HullCase{"two_points_in_a_column", {{1, 3}, {1, 1}}, {2, 1}}),
    [](const testing::TestParamInfo<HullCase>& info) { return info.param.name; });

// n points on a circle, starting at angle `phase`; all are hull vertices.
std::vector<Point> circle(int32_t n, double radius, double phase = 0.25) {
  std::vector<Point> points;
  for (int32_t k = 0; k < n; ++k) {
    const double angle = phase + 2 * std::numbers::pi * k / n;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return points;
}

Failure failure_of(const std::vector<Point>& points) {
  try {
    hull_vertices(points);
  } catch (const GeometryError& e) {
    return e.failure();
  }
  ADD_FAILURE() << "no error";
  return Failure::MemoryExhausted;
}

// Sets of `rim` points on a circle, with `inner` points inside spread among
// their rows, and the count of the hull or the failure.
struct LimitCase {
  int32_t rim;
  int32_t inner;
  std::optional<size_t> count;  // nothing: subscript out of range
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.rim << " on the rim, " << c.inner << " inside"; }

class HullLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(HullLimit, Holds128VerticesAndFailsBeyond) {
  std::vector<Point> points = circle(GetParam().rim, 100);
  const std::vector<Point> inner = circle(GetParam().inner, 50, 0.1);
  for (size_t k = 0; k < inner.size(); ++k)
    points.insert(points.begin() + static_cast<ptrdiff_t>(k * 2 % points.size()), inner[k]);
  if (!GetParam().count) {
    EXPECT_EQ(failure_of(points), Failure::TooManyVertices);
    return;
  }
  const std::vector<int32_t> rows = hull_vertices(points);
  EXPECT_EQ(rows.size(), *GetParam().count);
  EXPECT_EQ(std::set<int32_t>(rows.begin(), rows.end()).size(), rows.size());
  for (int32_t r : rows) EXPECT_NEAR(std::hypot(points[r - 1].x, points[r - 1].y), 100, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(CirclePoints, HullLimit,
                         testing::Values(LimitCase{127, 0, 127}, LimitCase{128, 0, 128}, LimitCase{128, 500, 128},
                                         LimitCase{129, 0, std::nullopt}, LimitCase{129, 500, std::nullopt},
                                         LimitCase{130, 0, std::nullopt}, LimitCase{1000, 0, std::nullopt}));

}  // namespace
}  // namespace quorvel
