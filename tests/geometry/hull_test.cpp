// The hull's rows for small sets whose answer follows by hand from the tie
// rules, and the failures: no points and the 128-vertex limit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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
        HullCase{"square_with_centre", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, {1, 4, 3, 2}},
        HullCase{"triangle", {{0, 0}, {4, 0}, {2, 3}}, {1, 3, 2}},
        HullCase{"point_inside_an_edge_is_dropped", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 2}}, {1, 4, 3, 2}},
        HullCase{"copy_of_the_leftmost_is_dropped", {{0, 0}, {2, 0}, {0, 0}, {1, 1}}, {1, 4, 2}},
        // x_1 > x_4 makes row 4 the provisional leftmost; row 2 only equals it.
        HullCase{"tie_for_leftmost_last_row_first", {{5, 0}, {0, 3}, {2, 9}, {0, 1}}, {4, 2, 3, 1}},
        HullCase{"tie_for_leftmost_first_row_kept", {{0, 3}, {0, 1}, {2, 9}, {5, 0}}, {1, 3, 4, 2}},
        // x_1 <= x_m makes row m the provisional rightmost; row 2 only equals it.
        HullCase{"tie_for_rightmost_last_row_first", {{0, 0}, {3, 2}, {1, 5}, {3, -1}}, {1, 3, 2, 4}},
        HullCase{"leftmost_inside_a_vertical_edge", {{0, 1}, {0, 0}, {0, 2}, {2, 1}}, {1, 3, 4, 2}},
        HullCase{"rightmost_inside_a_vertical_edge", {{0, 0}, {4, 1}, {4, 3}, {2, 5}, {4, 2}}, {1, 4, 3, 5, 2}},
        // Rows 3, 4 and 5 are equally far above the first line: row 3 wins.
        HullCase{"tie_for_farthest_keeps_the_first", {{0, 0}, {4, 0}, {2, 2}, {1, 2}, {3, 2}}, {1, 4, 3, 5, 2}},
        HullCase{"tie_for_farthest_below_keeps_the_first",
                 {{0, 0}, {4, 0}, {2, -2}, {1, -2}, {3, -2}}, {1, 2, 5, 3, 4}},
        HullCase{"collinear", {{0, 0}, {1, 1}, {2, 2}}, {1, 3}},
        HullCase{"all_x_equal", {{1, 5}, {1, 2}, {1, 9}, {1, 2}}, {4, 3}},
        HullCase{"all_x_equal_first_row_lowest", {{1, 2}, {1, 9}, {1, 5}, {1, 2}}, {1, 2}},
        HullCase{"all_points_coincide", {{2, 7}, {2, 7}, {2, 7}}, {1}},
        HullCase{"single_point", {{3.25, -1}}, {1}},
        HullCase{"single_point_nan_x_listed_once", {{std::nan(""), 1}}, {1}},
        HullCase{"single_point_nan_y_listed_once", {{1, std::nan("")}}, {1}},
        HullCase{"two_points", {{3, 3}, {1, 1}}, {2, 1}},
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

ErrorKind failure_of(const std::vector<Point>& points) {
  try {
    hull_vertices(points);
  } catch (const Error& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no error";
  return ErrorKind::Overflow;
}

TEST(HullFailures, NoPointsIsSubscriptOutOfRange) {
  EXPECT_EQ(failure_of({}), ErrorKind::SubscriptOutOfRange);
}

TEST(HullLimit, HoldsAHullOf128Vertices) {
  const std::vector<int32_t> rows = hull_vertices(circle(128, 100));
  EXPECT_EQ(rows.size(), 128u);
  EXPECT_EQ(std::set<int32_t>(rows.begin(), rows.end()).size(), 128u);
}

TEST(HullLimit, HoldsAHullOf128VerticesAmongInnerPoints) {
  // Inner points before, between and after the circle's rows.
  std::vector<Point> points = circle(40, 1.0);
  const std::vector<Point> ring = circle(128, 100);
  points.insert(points.end(), ring.begin(), ring.end());
  const std::vector<Point> inner = circle(500, 50, 0.1);
  points.insert(points.begin() + 60, inner.begin(), inner.end());
  const std::vector<int32_t> rows = hull_vertices(points);
  EXPECT_EQ(rows.size(), 128u);
  for (int32_t r : rows) EXPECT_NEAR(std::hypot(points[r - 1].x, points[r - 1].y), 100, 1e-9);
}

TEST(HullLimit, A129thVertexIsSubscriptOutOfRange) {
  EXPECT_EQ(failure_of(circle(129, 100)), ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(failure_of(circle(1000, 100)), ErrorKind::SubscriptOutOfRange);
}

}  // namespace
}  // namespace quorvel
