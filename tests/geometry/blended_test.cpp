/*
 * Checks the four blending weights and the closed curve that blended() draws through a polygon's
 * vertices. The order passed in is raised by one in place, and the result q is the number of curve
 * rows per edge, with one closing row that repeats the first. Expected coordinates are mostly
 * compared exactly, so a change in the order of floating-point operations can fail a test. The
 * parameterised cases at the end pin both the error and the value left in the caller's order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "geometry/double_polygon.h"
#include "tests/common/double_rows.h"

namespace quorvel {
namespace {

using test::rows_of;

// A fatal assertion leaves only this helper, before a short table or an empty element could be
// read; the calling test carries on.
void expect_rows(const DoubleTable& table, const std::vector<Point>& expected) {
  ASSERT_EQ(table.rows(), static_cast<int32_t>(expected.size()));
  for (int32_t r = 1; r <= table.rows(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_TRUE(table.at(r, 1) && table.at(r, 2));
    EXPECT_EQ(*table.at(r, 1), expected[r - 1].x);  // bit for bit, not nearly
    EXPECT_EQ(*table.at(r, 2), expected[r - 1].y);
  }
}

// Closed polygon: the last row repeats the first, so five rows make four edges.
const std::vector<Point> unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST(BlendingWeights, EachWeightHasItsOwnFormula) {
  BlendingWeights w(3);
  w.fill();
  // Mirror images of each other in exact arithmetic, not in doubles.
  EXPECT_EQ(w.at(2, 1), 0.7407407407407408);
  // Weight 2 at x = 1/3 and weight 3 at x = 2/3 are both 20/27; the doubles differ in the last
  // digit.
  EXPECT_EQ(w.at(3, 2), 0.7407407407407407);
  // At x = 1 the curve is exactly on the vertex.
  EXPECT_EQ(w.at(1, 3), 0.0);
  EXPECT_EQ(w.at(2, 3), 0.0);
  EXPECT_EQ(w.at(3, 3), 1.0);
  EXPECT_EQ(w.at(4, 3), 0.0);
}

TEST(BlendingWeights, StepsBelowOneAreOutOfRange) {
  for (int32_t q : {0, -1, INT32_MIN}) {
    try {
      BlendingWeights w(q);
      ADD_FAILURE() << q;
    } catch (const GeometryError& e) {
      EXPECT_EQ(e.failure(), Failure::OrderBelowZero);
    }
  }
}

// With q = 2 each edge gives its middle and then its end. The first rows come from the edge (1,
// 0)-(1, 1): (1.125, 0.5), bulging outwards, then vertex 3 itself.
TEST(Blended, UnitSquareAtOrderOneIsExact) {
  int32_t order = 1;
  expect_rows(blended(unit_square, order),
              {{1.125, 0.5}, {1, 1}, {0.5, 1.125}, {0, 1}, {-0.125, 0.5},
               {0, 0}, {0.5, -0.125}, {1, 0}, {1.125, 0.5}});
  EXPECT_EQ(order, 2);
}

// With q = 1 only x = 1 is evaluated, so the five edges give five bare vertices and the closing
// row makes six.
TEST(Blended, OrderZeroRestartsThePolygonAtItsThirdVertex) {
  const std::vector<Point> pentagon{{0, 0}, {3, 1}, {4, 4}, {1, 5}, {-1, 2}, {0, 0}};
  int32_t order = 0;
  expect_rows(blended(pentagon, order), {{4, 4}, {1, 5}, {-1, 2}, {0, 0}, {3, 1}, {4, 4}});
}

TEST(Blended, CallerSeesTheIncrementAndGetsQRowsPerEdge) {
  int32_t order = 3;
  const DoubleTable curve = blended(unit_square, order);
  EXPECT_EQ(order, 4);
  EXPECT_EQ(curve.rows(), 4 * 4 + 1);
  EXPECT_EQ(*curve.at(curve.rows(), 1), *curve.at(1, 1));
  EXPECT_EQ(*curve.at(curve.rows(), 2), *curve.at(1, 2));
  // Row s x q is vertex s + 2 exactly.
  EXPECT_EQ(rows_of(curve)[4 - 1].x, 1.0);
  EXPECT_EQ(rows_of(curve)[4 - 1].y, 1.0);
}

// Here q = 5, hence 1 x 5 + 1 = 6 rows. All four weights fall on the same vertex, and their
// rounded sum may miss 1 slightly, hence the tolerance.
TEST(Blended, OneVertexGivesQPlusOneRowsNearIt) {
  const std::vector<Point> one{{2.5, -7}, {2.5, -7}};
  int32_t order = 4;
  const DoubleTable curve = blended(one, order);
  ASSERT_EQ(curve.rows(), 6);
  for (const Point& p : rows_of(curve)) {
    EXPECT_NEAR(p.x, 2.5, 1e-14);
    EXPECT_NEAR(p.y, -7, 1e-14);
  }
}

// One row means no edges: 0 x q + 1 leaves just the closing row, with nothing to copy into it.
TEST(Blended, SingleRowGivesOneRowOfEmptyElements) {
  const std::vector<Point> single{{1, 1}};
  int32_t order = 2;
  const DoubleTable curve = blended(single, order);
  ASSERT_EQ(curve.rows(), 1);
  EXPECT_FALSE(curve.at(1, 1).has_value());
  EXPECT_FALSE(curve.at(1, 2).has_value());
}

TEST(Blended, TheLastRowIsNeverRead) {
  std::vector<Point> different_last = unit_square;
  different_last.back() = {100, -100};
  // Two variables, because each call increments the one it is given.
  int32_t a = 2, b = 2;
  const auto expected = rows_of(blended(unit_square, a));
  const auto actual = rows_of(blended(different_last, b));
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x);
    EXPECT_EQ(actual[i].y, expected[i].y);
  }
}

struct BlendFailure {
  const char* name;
  std::vector<Point> polygon;
  int32_t order;
  Failure failure;
  // The increment outlives the failure, except where it would itself overflow.
  int32_t order_after;
};

void PrintTo(const BlendFailure& c, std::ostream* out) { *out << c.name; }

class BlendedFails : public testing::TestWithParam<BlendFailure> {};

TEST_P(BlendedFails, WithItsErrorAndTheIncrementAsSpecified) {
  const BlendFailure& c = GetParam();
  // Declared outside the try block so that its value can still be checked after the throw.
  int32_t order = c.order;
  try {
    blended(c.polygon, order);
    ADD_FAILURE() << "no error";
  } catch (const GeometryError& e) {
    EXPECT_EQ(e.failure(), c.failure);
  }
  EXPECT_EQ(order, c.order_after);
}

// RowTotalOverflows: q becomes 2^29, and 4 x 2^29 + 1 rows exceed INT32_MAX, which is 2^31 - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendedFails,
    testing::Values(
        BlendFailure{"OrderMinusOne", unit_square, -1, Failure::OrderBelowZero, 0},
        BlendFailure{"OrderMinusFive", unit_square, -5, Failure::OrderBelowZero, -4},
        BlendFailure{"IncrementOverflows", unit_square, INT32_MAX, Failure::CountOverflow, INT32_MAX},
        BlendFailure{"RowTotalOverflows", unit_square, 536870911, Failure::CountOverflow, 536870912},
        // 4 x (2^31 - 1) weights cannot be had, before the closing row overflows.
        BlendFailure{"WeightTableTooLarge", {{0, 0}, {0, 0}}, INT32_MAX - 1,
                     Failure::MemoryExhausted, INT32_MAX},
        BlendFailure{"NoRows", {}, 1, Failure::NoRows, 2}),
    [](const testing::TestParamInfo<BlendFailure>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
