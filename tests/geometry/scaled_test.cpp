/*
 * Checks the scaling of a closed polygon about the mean of its vertices. A parameterized test runs
 * one square through several ratios and compares every coordinate exactly, and single tests cover
 * rounding, a polygon of one vertex, inputs too short to scale, and a table from blended as input.
 * Tables are read by 1-based row and column, with x in column 1 and y in column 2.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/double_polygon.h"

namespace quorvel {
namespace {

const std::vector<Point> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct ScaleCase {
  const char* name;
  double ratio;
  std::vector<Point> expected;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaledSquare : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledSquare, AboutTheMeanOfItsVertices) {
  const ScaleCase& c = GetParam();
  const DoubleTable result = scaled(square, c.ratio);
  // Stops here on a wrong row count, since the loop indexes expected by the result's rows.
  ASSERT_EQ(result.rows(), static_cast<int32_t>(c.expected.size()));
  for (int32_t r = 1; r <= result.rows(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(*result.at(r, 1), c.expected[r - 1].x);
    EXPECT_EQ(*result.at(r, 2), c.expected[r - 1].y);
  }
}

// The mean is (1, 1): the repeated closing row does not weigh in.
INSTANTIATE_TEST_SUITE_P(
    Ratios, ScaledSquare,
    testing::Values(
        ScaleCase{"Half", 0.5, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}}},
        ScaleCase{"Double", 2, {{-1, -1}, {3, -1}, {3, 3}, {-1, 3}, {-1, -1}}},
        ScaleCase{"Reflected", -1, {{2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}}},
        ScaleCase{"Zero", 0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        ScaleCase{"One", 1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// Row 2 comes to about -0.2 + 0.9 = 0.7; the exact comparison makes the order of operations part
// of the contract.
TEST(Scaled, GroupsMeanTimesComplementPlusCoordinateTimesRatio) {
  // 0.1 x (1 - 3) + 0.3 x 3 differs from 0.1 + 3 x (0.3 - 0.1) in the last bit.
  const std::vector<Point> two{{-0.1, 0}, {0.3, 0}, {-0.1, 0}};
  const DoubleTable result = scaled(two, 3);
  EXPECT_EQ(*result.at(2, 1), 0.1 * (1.0 - 3.0) + 0.3 * 3.0);
}

// The mean is the vertex itself, but 0.1 * (1 - 5) + 0.1 * 5 may round, hence the tolerance.
TEST(Scaled, OneVertexStaysPut) {
  const std::vector<Point> one{{0.1, 0.7}, {0.1, 0.7}};
  const DoubleTable result = scaled(one, 5);
  ASSERT_EQ(result.rows(), 2);
  EXPECT_NEAR(*result.at(1, 1), 0.1, 1e-15);
  EXPECT_NEAR(*result.at(2, 2), 0.7, 1e-15);
}

// The two short inputs must fail with different kinds. ADD_FAILURE is reached only if the call
// returns without throwing.
TEST(Scaled, FailsOnASingleRowAndOnNoRows) {
  const std::vector<Point> single{{1, 1}};
  try {
    scaled(single, 2);
    ADD_FAILURE();
  } catch (const GeometryError& e) {
    EXPECT_EQ(e.failure(), Failure::SingleRow);
  }
  try {
    scaled(std::span<const Point>{}, 2);
    ADD_FAILURE();
  } catch (const GeometryError& e) {
    EXPECT_EQ(e.failure(), Failure::NoRows);
  }
}

// Ratio 1 leaves mean * 0 + x * 1, so x must come back exactly.
TEST(Scaled, ReadsABlendedCurveAsItsPolygon) {
  int32_t order = 1;
  const DoubleTable curve = blended(std::span<const Point>(square), order);
  const DoubleTable result = scaled(curve, 1);
  for (int32_t r = 1; r <= curve.rows(); ++r) EXPECT_EQ(*result.at(r, 1), *curve.at(r, 1));
}

}  // namespace
}  // namespace quorvel
