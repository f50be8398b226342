// The core's main function over cell readers: the selection's rules, the
// failures before the closed polygon and the skip mode after it, and the
// large-table path, which must give what reading every cell gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "tests/common/bits.h"
#include "tests/common/double_rows.h"
#include "tests/worksheet/core/cells.h"
#include "worksheet/error.h"
#include "worksheet/functions.h"
#include "worksheet/grid_kind.h"

namespace quorvel::worksheet {
namespace {

using test::CellRows;
using test::PointCells;
using test::stand_in_rules;

ErrorKind error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no error";
  return ErrorKind::Overflow;
}

// A single value is no table; an array has no cells outside it; a
// reference's block covers what is read.
TEST(GridKinds, TellWhichCellsExist) {
  EXPECT_EQ(error_of([] { grid_row_count(GridKind::Value, 0); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(grid_row_count(GridKind::Array, 3), 3);
  EXPECT_EQ(error_of([] { check_cell(GridKind::Value, 1, 1, 1, 1); }), ErrorKind::TypeMismatch);
  for (const GridKind kind : {GridKind::Array, GridKind::Reference}) {
    check_cell(kind, 3, 2, 3, 2);
    for (const auto& [row, column] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}, {INT32_MIN, 1}})
      EXPECT_EQ(error_of([&] { check_cell(kind, 3, 2, row, column); }), ErrorKind::SubscriptOutOfRange);
  }
}

// TRUE, FALSE, 1, 0 and empty select, leave out, select, leave out and
// leave out their rows; each flag is read twice and the cells of rows left
// out never.
TEST(Selection, ReadsEachFlagTwiceAndOnlyTheSelectedCells) {
  CellRows points({{Cell::of(0), Cell::of(0)},
                   {Cell::error(2042), Cell::error(2042)},
                   {Cell::of(1), Cell::of(0)},
                   {Cell::error(2042), Cell::error(2042)},
                   {Cell::error(2042), Cell::error(2042)}});
  CellRows flags({{Cell::boolean(true)}, {Cell::boolean(false)}, {Cell::of(1)}, {Cell::of(0)}, {Cell::empty()}});
  const PointTable table = selected_points(points, 5, flags);
  EXPECT_TRUE(test::same_bits(std::vector<Point>(table.span().begin(), table.span().end()), {{0, 0}, {1, 0}}));
  EXPECT_EQ(flags.reads(), 10);
  EXPECT_EQ(points.reads(), 4);
}

TEST(Selection, NothingSelectedAndNoRowsAreSubscriptErrors) {
  CellRows points({{Cell::of(0), Cell::of(0)}});
  CellRows none({{Cell::boolean(false)}});
  EXPECT_EQ(error_of([&] { selected_points(points, 1, none); }), ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(error_of([&] { selected_points(points, 0, none); }), ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(error_of([&] { all_points(points, 0); }), ErrorKind::SubscriptOutOfRange);
}

// Before the closed polygon a cell that does not convert fails the call;
// an empty cell is 0.
TEST(Quorvel, CellsFailTheCallOrReadAsZero) {
  CellRows failing({{Cell::of(0), Cell::of(0)}, {Cell::text_of(u"x"), Cell::of(1)}});
  EXPECT_EQ(error_of([&] {
              quorvel(2, failing, static_cast<CellRows*>(nullptr), Cell::missing(), Cell::missing(),
                      stand_in_rules());
            }),
            ErrorKind::TypeMismatch);
  CellRows with_empty({{Cell::of(1), Cell::empty()}, {Cell::empty(), Cell::of(1)}, {Cell::of(1), Cell::of(1)}});
  const auto result = quorvel(3, with_empty, static_cast<CellRows*>(nullptr), Cell::missing(), Cell::missing(),
                              stand_in_rules());
  ASSERT_TRUE(result);
  EXPECT_TRUE(test::same_bits(test::rows_of(*result), {{0, 1}, {1, 1}, {1, 0}, {0, 1}}));
}

// After it, a curve or scaling that fails leaves the result empty and no
// error leaves the call.
TEST(Quorvel, AFailingCurveLeavesTheResultEmpty) {
  const std::vector<Point> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  PointCells cells(square);
  for (const Cell& order : {Cell::of(-1), Cell::boolean(true), Cell::of(2147483647)}) {
    EXPECT_FALSE(quorvel(4, cells, static_cast<PointCells*>(nullptr), order, Cell::missing(), stand_in_rules()));
    EXPECT_FALSE(quorvel(4, cells, static_cast<PointCells*>(nullptr), order, Cell::of(2), stand_in_rules()));
  }
}

std::vector<Point> circle_and_inside(int32_t rows, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<Point> points;
  for (int32_t i = 0; i < rows; ++i) {
    const double angle = unit(random) * 3.141592653589793;
    const double radius = i % 50 == 0 ? 10.0 : 9.0 * std::abs(unit(random));
    points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return points;
}

// The large-table path (a sample's box, points inside it left out as the
// cells are read) gives what the hull of every point gives, bits and errors.
TEST(Quorvel, TheLargeTablePathGivesWhatEveryPointGives) {
  for (const int32_t rows : {least_rows_to_leave_out - 1, least_rows_to_leave_out, 20000}) {
    for (const uint64_t seed : {1u, 2u}) {
      std::vector<Point> points = circle_and_inside(rows, seed);
      // A square hull well outside, so that the hull stays within its limit.
      points[rows / 3] = {-20, -20};
      points[rows / 2] = {20, -20};
      points[rows - 1] = {20, 20};
      points[0] = {-20, 20};
      PointCells cells(points);
      const auto large = quorvel(rows, cells, static_cast<PointCells*>(nullptr), Cell::of(2), Cell::of(1.5),
                                 no_host_rules());
      const auto plain = outline_of_points(points, Cell::of(2), Cell::of(1.5), no_host_rules());
      ASSERT_TRUE(large && plain);
      EXPECT_TRUE(test::same_bits(test::rows_of(*large), test::rows_of(*plain))) << rows;
    }
  }
  // Every point on the circle: more vertices than a hull may have, either way.
  std::vector<Point> ring;
  for (int32_t i = 0; i < 5000; ++i) ring.push_back({std::cos(i * 0.001256), std::sin(i * 0.001256)});
  PointCells cells(ring);
  EXPECT_EQ(error_of([&] {
              quorvel(5000, cells, static_cast<PointCells*>(nullptr), Cell::missing(), Cell::missing(),
                      no_host_rules());
            }),
            ErrorKind::SubscriptOutOfRange);
}

}  // namespace
}  // namespace quorvel::worksheet
