// The main worksheet function: reading the points and the selection,
// building the closed hull polygon, and the order and ratio options in the
// skip mode. Expected rows come from the plain-double code, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "geometry/hull.h"
#include "tests/common/double_rows.h"
#include "tests/worksheet/range_double.h"
#include "tests/worksheet/support.h"
#include "worksheet/cell_ops.h"
#include "worksheet/cell_rules.h"
#include "worksheet/ole/functions.h"
#include "worksheet/ole/grid.h"
#include "worksheet/outline.h"

namespace quorvel::test {
namespace {

using automation::HostError;

// The four corners go round counter-clockwise and (1, 1) lies strictly inside, so the hull has
// four vertices and the closed polygon five rows, the first corner repeated at the end. Tests that
// expect 5 rows depend on this.
const std::vector<Point> square_with_centre = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};


// Computes the expected polygon in two steps, first the hull vertices of the points and then the
// closed ring through them, with the double version of the cell operations. The results are
// compared by their bits, so the points passed here must be exactly the doubles the function is
// expected to read, in the same order.
std::vector<Point> native_hull(const std::vector<Point>& points) {
  return rows_of(closed_polygon<worksheet::CellOps<>>(points, hull_vertices(points)));
}

// What the options convert to; absent: not applied.
struct OutlineOptions {
  // A given order that does not convert leaves this absent, as if no order had been passed.
  std::optional<int32_t> order;
  // Unlike the order, a given ratio that does not convert counts as 0.0 and is still applied; this
  // is absent only when the argument was missing.
  std::optional<double> ratio;
};

// The outline of the points on plain doubles, the options given as numbers.
std::optional<worksheet::ResultTable> plain_outline(const std::vector<Point>& points, const OutlineOptions& options) {
  using worksheet::Cell;
  // An absent option is handed on as a missing cell, not as zero, because order 0 and ratio 0 are
  // options of their own. An empty optional coming back is what the tests match with an empty
  // result.
  return worksheet::outline_of_points(points, options.order ? Cell::of(*options.order) : Cell::missing(),
                                      options.ratio ? Cell::of(*options.ratio) : Cell::missing(),
                                      worksheet::no_host_rules());
}

// How the points or flags reach the function.
enum class Source { Range, VariantArray };

const char* source_name(Source source) {
  return source == Source::Range ? "range" : "variant_array";
}

// A one-column grid of flags in rows 1..n.
struct Flags {
  // Null when the flags travel as an array. For a Range it refers to the same object as the
  // argument, so a test can still change cells or look at counters after the argument was made.
  automation::ComRef<RangeDouble> range;
  Variant argument;
};

// Builds the same column of flags either as a Range or as an array. The vector counts from 0 and
// the grid from 1, so flags[0] is the cell in row 1, column 1.
Flags flags_of(Source source, const std::vector<Variant>& flags) {
  const int32_t n = static_cast<int32_t>(flags.size());
  if (source == Source::Range) {
    Flags result{RangeDouble::create(n), {}};
    for (int32_t i = 1; i <= n; ++i) result.range->set(i, 1, flags[i - 1]);
    result.argument = result.range->argument();
    return result;
  }
  return {{}, array_of(VT_VARIANT, {1, n}, {1, 1}, [&](int32_t r, int32_t) {
            return flags[r - 1];
          })};
}

// The same pair for the points: x in column 1, y in column 2, and the range null when the source
// is an array.
struct Points {
  automation::ComRef<RangeDouble> range;
  Variant argument;
};

// Passes the points as a Range or as an array. The array is made of VARIANTs rather than doubles
// so that a test can afterwards put text, Null or an error value into one of its cells.
Points points_of(Source source, const std::vector<Point>& points) {
  if (source == Source::Range) {
    Points result{RangeDouble::with_points(points), {}};
    result.argument = result.range->argument();
    return result;
  }
  return {{}, points_array(points, VT_VARIANT)};
}

class QuorvelTest : public WorksheetTest {};

// ---- the selection ----

TEST_F(QuorvelTest, WithoutSelectionEveryRowIsAPoint) {
  // Both sources must give the same bits, since the expected polygon does not depend on how the
  // points arrive.
  for (Source source : {Source::Range, Source::VariantArray}) {
    Points points = points_of(source, square_with_centre);
    Variant result = run_quorvel(points.argument);
    EXPECT_TRUE(same_bits(native_hull(square_with_centre), result_points(result.get())))
        << source_name(source);
  }
}

// The selection variable is passed in as missing and examined after the call, so the test needs
// the overload that takes all four arguments as variables.
TEST_F(QuorvelTest, MissingSelectionIsReplacedByTheTableItStandsFor) {
  Variant points = points_array(square_with_centre);
  Variant selection = Variant::missing(), order = Variant::missing(), ratio = Variant::missing();
  run_quorvel(points, selection, order, ratio);

  ASSERT_EQ(selection.type(), VT_ARRAY | VT_VARIANT);
  SAFEARRAY* table = V_ARRAY(&selection.get());
  // Filled as lower and upper bound of the rows, then lower and upper bound of the columns. Five
  // points give {0, 5, 0, 1}: the table starts at 0 in both dimensions although the data starts at
  // 1.
  LONG bounds[4] = {};
  SafeArrayGetLBound(table, 1, &bounds[0]);
  SafeArrayGetUBound(table, 1, &bounds[1]);
  SafeArrayGetLBound(table, 2, &bounds[2]);
  SafeArrayGetUBound(table, 2, &bounds[3]);
  EXPECT_EQ(std::vector<LONG>(bounds, bounds + 4), (std::vector<LONG>{0, 5, 0, 1}));
  for (int32_t i = 0; i <= 5; ++i) {
    for (int32_t c = 0; c <= 1; ++c) {
      const Variant element = worksheet::cell(selection.get(), i, c);
      // Of the 12 cells only the five in column 1, rows 1 to 5, hold True. Row 0 and column 0
      // exist but stay empty, so their type is checked instead of a value.
      if (i >= 1 && c == 1) {
        EXPECT_EQ(element.type(), VT_BOOL);
        EXPECT_EQ(V_BOOL(&element.get()), VARIANT_TRUE);
      } else {
        EXPECT_EQ(element.type(), VT_EMPTY) << i << ", " << c;
      }
    }
  }
}

// The table goes to the caller's variable, also when a reference leads
// there and when a later step fails.
TEST_F(QuorvelTest, SelectionTableReachesTheCallersVariable) {
  Variant points = points_array(square_with_centre, VT_VARIANT);
  Variant callers_variable = Variant::missing();
  // The selection only refers to callers_variable, which therefore has to outlive it. The check
  // after the call looks at callers_variable itself, not at the reference.
  Variant selection = reference_to(callers_variable.get());
  Variant order = Variant::missing(), ratio = Variant::missing();
  run_quorvel(points, selection, order, ratio);
  EXPECT_EQ(callers_variable.type(), VT_ARRAY | VT_VARIANT);

  auto failing = RangeDouble::with_points(square_with_centre);
  // The text in x of row 3 cannot become a number, so the call fails while reading the points. By
  // then the table must already be in the selection variable, which the last check confirms.
  failing->set(3, 1, from_string(L"three"));
  Variant failing_points = failing->argument();
  Variant second_selection = Variant::missing();
  EXPECT_EQ(raised([&] { run_quorvel(failing_points, second_selection, order, ratio); }),
            ErrorKind::TypeMismatch);
  EXPECT_EQ(second_selection.type(), VT_ARRAY | VT_VARIANT);
}

// A large array without a selection: the table is made while the points
// are read and the hull built, and all of it ends as it would in turn: the
// same bits, the table in the caller's variable also when reading fails, a
// failure to make the table before any failure to read, and for doubles as
// for VARIANTs.
TEST_F(QuorvelTest, LargeArrayWithoutSelectionGivesTheSameOutlineAndTable) {
  constexpr int32_t rows = 100000;
  // A fixed seed makes the generator produce the same sequence in each run, so a failure can be
  // repeated.
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  std::vector<Point> points(rows);
  for (Point& point : points) point = {coordinate(random), coordinate(random)};
  const std::vector<Point> expected = native_hull(points);

  // The same points run once as VARIANT elements and once as plain doubles, with fresh argument
  // variables each time, because the call replaces a missing selection and a second run would
  // otherwise start with a table already there.
  for (VARTYPE element_type : {VT_VARIANT, VT_R8}) {
    Variant xy = points_array(points, element_type);
    Variant callers_variable = Variant::missing();
    Variant selection = reference_to(callers_variable.get());
    Variant order = Variant::missing(), ratio = Variant::missing();
    const Variant result = run_quorvel(xy, selection, order, ratio);
    EXPECT_TRUE(same_bits(expected, result_points(result.get()))) << element_type;
    ASSERT_EQ(callers_variable.type(), VT_ARRAY | VT_VARIANT);
    LONG last_row = 0;
    ASSERT_HRESULT_SUCCEEDED(SafeArrayGetUBound(V_ARRAY(&callers_variable.get()), 1, &last_row));
    EXPECT_EQ(last_row, rows);
    struct Element {
      int32_t row, column;
      VARTYPE type;
    };
    // Checks samples at the edges instead of all 200002 cells: first and last flag are Boolean,
    // while a cell of column 0 and one of row 0 are empty.
    for (const Element& e : {Element{rows, 1, VT_BOOL}, Element{1, 1, VT_BOOL}, Element{rows, 0, VT_EMPTY},
                             Element{0, 1, VT_EMPTY}})
      EXPECT_EQ(worksheet::cell(callers_variable.get(), e.row, e.column).type(), e.type) << e.row << ", " << e.column;
  }

  // Rows counted by the upper bound: a table too large to make, and no
  // row 1 to read. Making the table fails first, and leaves the variable.
  Variant beyond = Variant::owning_array(
      automation::SafeArray::create(VT_VARIANT, {300000000, 300000001}, {1, 2}).release(), VT_VARIANT);
  // The array itself has just two rows, numbered 300000000 and 300000001. Counted by its upper
  // bound, the table would need rows 0 to 300000001 in two columns, some 600 million VARIANTs,
  // which at 16 bytes or more each is over 9 GB.
  Variant unchanged = Variant::missing(), no_order = Variant::missing(), no_ratio = Variant::missing();
  // Reading row 1 would raise a subscript error, so OutOfMemory here shows which of the two
  // failures is reported.
  EXPECT_EQ(raised([&] { run_quorvel(beyond, unchanged, no_order, no_ratio); }), ErrorKind::OutOfMemory);
  // A missing argument is a VARIANT of type VT_ERROR, so this type means nothing was written to
  // the variable.
  EXPECT_EQ(unchanged.type(), VT_ERROR);

  Variant failing = points_array(points, VT_VARIANT);
  Variant text = from_string(L"one");
  // Indices go in the order row, column. The text sits in the very last coordinate, so reading
  // gets through all the others before it fails.
  LONG last[2] = {rows, 2};
  ASSERT_HRESULT_SUCCEEDED(SafeArrayPutElement(V_ARRAY(&failing.get()), last, &text.get()));
  Variant selection = Variant::missing(), order = Variant::missing(), ratio = Variant::missing();
  EXPECT_EQ(raised([&] { run_quorvel(failing, selection, order, ratio); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(selection.type(), VT_ARRAY | VT_VARIANT);
}

// One flag value and what it should do to its row. When an error is expected the call gives no
// polygon, and selects is not looked at.
struct FlagCase {
  const char* name;
  CellValue flag;
  bool selects;
  std::optional<ErrorKind> error;
};
// GoogleTest finds this function by argument lookup and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

// The parameter is a pair of case and source, so each flag value is tried both in a Range and in
// an array.
class Flag : public WorksheetTest,
             public ::testing::WithParamInterface<std::tuple<FlagCase, Source>> {};

// Four corners always selected; the flag of a fifth point, right of them,
// decides whether the point joins the hull.
TEST_P(Flag, SelectsItsRowOrNot) {
  const auto& [c, source] = GetParam();
  // With (4, 1) selected the hull has five vertices and the polygon six rows; without it the
  // square remains, with four vertices and five rows. The two outcomes can therefore not be
  // confused.
  const std::vector<Point> points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {4, 1}};
  std::vector<Variant> flags(4, Variant::from_bool(true));
  flags.push_back(c.flag.make());
  Flags selection = flags_of(source, flags);
  Variant xy = points_array(points), order = Variant::missing(), ratio = Variant::missing();

  Variant result;
  const auto error = raised([&] { result = run_quorvel(xy, selection.argument, order, ratio); });
  EXPECT_EQ(error, c.error);
  // After an expected error the result was never assigned, so there is no polygon to compare.
  if (c.error) return;
  // The fifth point is the last element, so dropping one from the end gives the points expected
  // when the flag does not select.
  std::vector<Point> selected(points.begin(), points.end() - (c.selects ? 0 : 1));
  EXPECT_TRUE(same_bits(native_hull(selected), result_points(result.get())));
}

// Numbers select when they are not zero, so -3 does. Empty and Null do not select and raise
// nothing, while text must read as a Boolean or a number: "TRUE" selects, "0" does not, "yes"
// fails.
const FlagCase flag_cases[] = {
    {"true", CellValue::boolean(true), true, {}},
    {"false", CellValue::boolean(false), false, {}},
    {"one", CellValue::of(1), true, {}},
    {"zero", CellValue::of(0), false, {}},
    {"minus_three", CellValue::of(-3), true, {}},
    {"empty", CellValue::empty(), false, {}},
    {"null", CellValue::null(), false, {}},
    {"text_true", CellValue::text_of(L"TRUE"), true, {}},
    {"text_zero", CellValue::text_of(L"0"), false, {}},
    {"text", CellValue::text_of(L"yes"), false, ErrorKind::TypeMismatch},
    {"error_value", CellValue::error(2042), false, ErrorKind::TypeMismatch},
};

// Eleven flag values times two sources make 22 tests.
INSTANTIATE_TEST_SUITE_P(
    Values, Flag,
    ::testing::Combine(::testing::ValuesIn(flag_cases),
                       ::testing::Values(Source::Range, Source::VariantArray)),
    [](const ::testing::TestParamInfo<std::tuple<FlagCase, Source>>& info) {
      // Gives names such as text_zero_in_a_range. GoogleTest accepts only letters, digits and
      // underscores here and needs each name once, which restricts the names used in the case
      // tables.
      return std::string(std::get<0>(info.param).name) + "_in_a_" +
             source_name(std::get<1>(info.param));
    });

// Each flag is read twice, each cell of a selected row once, the cells of
// the other rows never; the row count costs one Rows and one Count call.
TEST_F(QuorvelTest, ReadsEachFlagTwiceAndEachSelectedCellOnce) {
  auto xy = RangeDouble::with_points(square_with_centre);
  auto flags = RangeDouble::create(5);
  // Row 2 is the one left out. Being in the middle, it also shows that reading goes on after an
  // unselected row.
  const bool selected[] = {true, false, true, true, true};
  for (int32_t i = 1; i <= 5; ++i) flags->set(i, 1, Variant::from_bool(selected[i - 1]));
  Variant xy_argument = xy->argument(), flags_argument = flags->argument();
  Variant order = Variant::missing(), ratio = Variant::missing();
  run_quorvel(xy_argument, flags_argument, order, ratio);

  // These counters grow only when a cell is asked for by row and column; cells delivered inside a
  // block are not counted. The numbers therefore describe cell-by-cell reading.
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(flags->reads(i, 1), 2) << "flag " << i;
    EXPECT_EQ(xy->reads(i, 1), selected[i - 1] ? 1 : 0) << "x " << i;
    EXPECT_EQ(xy->reads(i, 2), selected[i - 1] ? 1 : 0) << "y " << i;
  }
  // Five flags read twice make 10, and four selected rows of two cells make 8. Together with the
  // counts per cell this rules out reads outside rows 1 to 5.
  EXPECT_EQ(flags->total_reads(), 10);
  EXPECT_EQ(xy->total_reads(), 8);
  EXPECT_EQ(xy->rows_calls(), 1);
  EXPECT_EQ(xy->count_calls(), 1);
  // The number of rows is taken from the points alone; the selection is never asked for its own
  // size.
  EXPECT_EQ(flags->rows_calls(), 0);
}

TEST_F(QuorvelTest, OneColumnRangeTakesYFromTheColumnToItsRight) {
  // Only column 1 belongs to the range; Excel answers (i, 2) with the cell
  // beside it, which holds the y values.
  auto xy = RangeDouble::create(4);
  // A rectangle 3 wide and 1 high, all four points being vertices, so each y read from the second
  // column shows in the polygon.
  const std::vector<Point> points = {{0, 0}, {3, 0}, {3, 1}, {0, 1}};
  for (int32_t i = 1; i <= 4; ++i) {
    xy->set(i, 1, Variant::from_double(points[i - 1].x));
    xy->set(i, 2, Variant::from_double(points[i - 1].y));
  }
  Variant argument = xy->argument();
  Variant result = run_quorvel(argument);
  EXPECT_TRUE(same_bits(native_hull(points), result_points(result.get())));
  // Confirms that the last y really was requested as cell (4, 2).
  EXPECT_EQ(xy->reads(4, 2), 1);
}

TEST_F(QuorvelTest, SelectionRangeShorterThanThePointsIsReadOnBelowItsEnd) {
  Variant xy = points_array(square_with_centre);
  Variant order = Variant::missing(), ratio = Variant::missing();

  auto flags = RangeDouble::create(2);  // rows 3 to 5 lie below the range
  // Cells can be set below the range's declared two rows. Row 5 is never set, so it reads as empty
  // and does not select its point.
  for (int32_t i = 1; i <= 4; ++i) flags->set(i, 1, Variant::from_bool(true));
  Variant flags_argument = flags->argument();
  Variant result = run_quorvel(xy, flags_argument, order, ratio);
  EXPECT_TRUE(same_bits(native_hull({square_with_centre.begin(), square_with_centre.begin() + 4}),
                        result_points(result.get())));
  // The centre point of row 5 would not change the polygon, so only the read count shows that the
  // flag below the range was asked for, once in each pass.
  EXPECT_EQ(flags->reads(5, 1), 2);

  // An array has no cells beyond its bounds: the points have five rows, the flags two, and the
  // flag of row 3 raises the subscript error where a Range would have answered.
  Variant short_array = array_of(VT_VARIANT, {1, 2}, {1, 1}, [](int32_t, int32_t) {
    return Variant::from_bool(true);
  });
  EXPECT_EQ(raised([&] { run_quorvel(xy, short_array, order, ratio); }),
            ErrorKind::SubscriptOutOfRange);
}

// A flag that changes between the two reads: a row dropped in the second
// pass leaves its point-table row at (0, 0); a row added has no row in the
// table and fails.
TEST_F(QuorvelTest, FlagsChangingBetweenTheTwoPassesAreHandledSafely) {
  // The square lies away from the origin so that a row left at (0, 0) shows. With table rows (10,
  // 10), (12, 10), (12, 12), (10, 12) and (0, 0), the origin becomes a vertex and (10, 10) falls
  // inside.
  const std::vector<Point> points = {{10, 10}, {12, 10}, {12, 12}, {10, 12}, {20, 11}};
  Variant xy = points_array(points), order = Variant::missing(), ratio = Variant::missing();
  // With first true, the first pass counts five rows and the second fills four. With first false
  // it counts four, and the second pass finds a fifth row with no place in the table.
  for (const bool first : {true, false}) {
    auto flags = RangeDouble::create(5);
    for (int32_t i = 1; i <= 4; ++i) flags->set(i, 1, Variant::from_bool(true));
    std::vector<Variant> sequence;
    sequence.push_back(Variant::from_bool(first));
    sequence.push_back(Variant::from_bool(!first));
    // The first read of cell (5, 1) gets the first value and the second read the other, which puts
    // the change exactly between the passes.
    flags->set_sequence(5, 1, std::move(sequence));
    Variant flags_argument = flags->argument();
    Variant result;
    const auto error = raised([&] { result = run_quorvel(xy, flags_argument, order, ratio); });
    if (first) {
      EXPECT_EQ(error, std::nullopt);
      std::vector<Point> table(points.begin(), points.begin() + 4);
      table.push_back({0, 0});
      EXPECT_TRUE(same_bits(native_hull(table), result_points(result.get())));
    } else {
      EXPECT_EQ(error, ErrorKind::SubscriptOutOfRange);
    }
  }
}

// ---- the coordinates ----

struct CoordinateCase {
  // One x value, the double it should become and the error if it has none. With an error set,
  // as_number is not used.
  const char* name;
  CellValue x;
  double as_number;  // what the x reads as when it converts
  std::optional<ErrorKind> error;
};
void PrintTo(const CoordinateCase& c, std::ostream* out) { *out << c.name; }

class Coordinate : public WorksheetTest,
                   public ::testing::WithParamInterface<std::tuple<CoordinateCase, Source>> {};

// The x of a point above the square decides where its vertex goes.
TEST_P(Coordinate, ConvertsToDoubleOrFails) {
  const auto& [c, source] = GetParam();
  // The fifth point starts at (0, 5), and only its x is replaced. At that height it is a vertex
  // for any x in the table; True, for example, converts to -1 and moves the vertex to (-1, 5).
  std::vector<Point> points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 5}};
  Points xy = points_of(source, points);
  Variant x = c.x.make();
  if (source == Source::Range) {
    // The argument was made earlier but refers to the same double, so a cell set now is what the
    // function reads, in place of the stored point.
    xy.range->set(5, 1, x);
  } else {
    LONG indices[2] = {5, 1};
    ASSERT_HRESULT_SUCCEEDED(SafeArrayPutElement(V_ARRAY(&xy.argument.get()), indices, &x.get()));
  }
  Variant result;
  EXPECT_EQ(raised([&] { result = run_quorvel(xy.argument); }), c.error);
  if (c.error) return;
  // The expected hull is built from the number the value should convert to, so a conversion that
  // is off by a single bit fails the comparison.
  points[4].x = c.as_number;
  EXPECT_TRUE(same_bits(native_hull(points), result_points(result.get())));
}

// Conversion differs from that of flags: Null is an error here instead of "not selected", and it
// has an error kind of its own. Empty counts as 0, a date as its serial number and True as -1.
const CoordinateCase coordinate_cases[] = {
    {"number", CellValue::of(1.5), 1.5, {}},
    {"empty_is_zero", CellValue::empty(), 0, {}},
    {"text_number", CellValue::text_of(L"1.25"), 1.25, {}},
    {"date", CellValue::date(1.75), 1.75, {}},
    {"true", CellValue::boolean(true), -1, {}},
    {"null", CellValue::null(), 0, ErrorKind::InvalidUseOfNull},
    {"error_value", CellValue::error(2015), 0, ErrorKind::TypeMismatch},
    {"text", CellValue::text_of(L"one"), 0, ErrorKind::TypeMismatch},
};

INSTANTIATE_TEST_SUITE_P(
    Values, Coordinate,
    ::testing::Combine(::testing::ValuesIn(coordinate_cases),
                       ::testing::Values(Source::Range, Source::VariantArray)),
    [](const ::testing::TestParamInfo<std::tuple<CoordinateCase, Source>>& info) {
      return std::string(std::get<0>(info.param).name) + "_in_a_" +
             source_name(std::get<1>(info.param));
    });

TEST_F(QuorvelTest, CellsOfUnselectedRowsAreNeverConverted) {
  auto xy = RangeDouble::with_points(square_with_centre);
  // Either of these values would raise an error if it were converted: Null its own kind, the error
  // value a type mismatch. A call that succeeds therefore shows that row 5 was left alone.
  xy->set(5, 1, null_value());
  xy->set(5, 2, worksheet_error(2015));
  Flags flags = flags_of(Source::VariantArray,
                         {Variant::from_bool(true), Variant::from_bool(true),
                          Variant::from_bool(true), Variant::from_bool(true),
                          Variant::from_bool(false)});
  Variant argument = xy->argument(), order = Variant::missing(), ratio = Variant::missing();
  Variant result = run_quorvel(argument, flags.argument, order, ratio);
  // Four corners and the repeated first one.
  EXPECT_EQ(result_points(result.get()).size(), 5u);
}

TEST_F(QuorvelTest, PolygonIsAClosedArrayOfDoubles) {
  Variant points = points_array(square_with_centre);
  Variant result = run_quorvel(points);
  const auto rows = result_elements(result.get());
  ASSERT_EQ(rows.size(), 5u);
  // Each element must be a double by type, not merely something convertible to one.
  for (const auto& row : rows)
    for (const Variant& element : row) EXPECT_EQ(element.type(), VT_R8);
  // The closing row is compared exactly, without tolerance, as it should repeat the first vertex
  // and not a recomputed one.
  EXPECT_EQ(V_R8(&rows.back()[0].get()), V_R8(&rows.front()[0].get()));
  EXPECT_EQ(V_R8(&rows.back()[1].get()), V_R8(&rows.front()[1].get()));
}

// ---- failures before the polygon exists ----

Variant no_rows() {
  // Each bound is a count followed by a lower bound: no rows starting at 1, and two columns
  // starting at 1. The array exists, but its last row number is 0.
  SAFEARRAYBOUND bounds[2] = {{0, 1}, {2, 1}};
  return Variant::owning_array(SafeArrayCreate(VT_VARIANT, 2, bounds), VT_VARIANT);
}

TEST_F(QuorvelTest, NoRowSelectedIsASubscriptError) {
  auto xy = RangeDouble::with_points(square_with_centre);
  Variant argument = xy->argument(), order = Variant::missing(), ratio = Variant::missing();
  Flags none = flags_of(Source::Range, std::vector<Variant>(5, Variant::from_bool(false)));
  EXPECT_EQ(raised([&] { run_quorvel(argument, none.argument, order, ratio); }),
            ErrorKind::SubscriptOutOfRange);
  // With no row selected the call ends before it touches a single coordinate.
  EXPECT_EQ(xy->total_reads(), 0);

  Variant empty_table = no_rows();
  EXPECT_EQ(raised([&] { run_quorvel(empty_table); }), ErrorKind::SubscriptOutOfRange);
  // A Range can be made to report 0 or even -1 rows. Both must end in the same subscript error as
  // a selection without True, whether the selection is missing or has a flag that would select row
  // 1.
  for (int32_t count : {0, -1}) {
    auto empty_range = RangeDouble::create(count);
    Variant empty_argument = empty_range->argument();
    EXPECT_EQ(raised([&] { run_quorvel(empty_argument); }), ErrorKind::SubscriptOutOfRange)
        << count;
    Flags given = flags_of(Source::Range, {Variant::from_bool(true)});
    EXPECT_EQ(raised([&] { run_quorvel(empty_argument, given.argument, order, ratio); }),
              ErrorKind::SubscriptOutOfRange)
        << count;
  }
}

TEST_F(QuorvelTest, ArgumentsThatCannotBeReadFail) {
  Variant order = Variant::missing(), ratio = Variant::missing();
  Variant number = Variant::from_double(3);
  // A plain number is neither an array nor an object, so there is nothing to index and the error
  // is a type mismatch. The arrays that follow can be indexed but lack a dimension, a column or a
  // row, which gives a subscript error.
  EXPECT_EQ(raised([&] { run_quorvel(number); }), ErrorKind::TypeMismatch);

  Variant one_dimensional = vector_of(5);
  EXPECT_EQ(raised([&] { run_quorvel(one_dimensional); }), ErrorKind::SubscriptOutOfRange);

  Variant x_only = array_of(VT_R8, {1, 5}, {1, 1}, [](int32_t r, int32_t) {
    return Variant::from_double(r);
  });
  EXPECT_EQ(raised([&] { run_quorvel(x_only); }), ErrorKind::SubscriptOutOfRange);

  // Rows 2 to 5 exist, but reading begins at row 1 whatever the array's lower bound is.
  Variant from_row_two = array_of(VT_R8, {2, 5}, {1, 2}, [](int32_t r, int32_t c) {
    return Variant::from_double(r * c);
  });
  EXPECT_EQ(raised([&] { run_quorvel(from_row_two); }), ErrorKind::SubscriptOutOfRange);

  Variant points = points_array(square_with_centre);
  Variant single_flag = Variant::from_double(1);
  EXPECT_EQ(raised([&] { run_quorvel(points, single_flag, order, ratio); }),
            ErrorKind::TypeMismatch);
}

TEST_F(QuorvelTest, HostFailureWhileReadingEndsTheCallWithTheHostsError) {
  auto xy = RangeDouble::with_points(square_with_centre);
  // Only the y of the third point fails, after some cells were already read. The host's failure
  // must surface as HostError and not be turned into one of the ErrorKind values.
  xy->fail_cell(3, 2, 0x800A03EC, L"Unable to get the _Default property");
  Variant argument = xy->argument();
  EXPECT_THROW(run_quorvel(argument), HostError);
}

// Returns n + 1 points: n spread evenly over a circle of radius 1000, starting at angle 0, and the
// centre. The angle stops one step short of the full turn, so no point occurs twice and each
// circle point should be a vertex.
std::vector<Point> on_a_circle(int n) {
  std::vector<Point> points;
  for (int k = 0; k < n; ++k) {
    const double angle = 2 * std::numbers::pi * k / n;
    points.push_back({1000 * std::cos(angle), 1000 * std::sin(angle)});
  }
  points.push_back({0, 0});  // inside
  return points;
}

TEST_F(QuorvelTest, HullOf128VerticesIsTheLimit) {
  const std::vector<Point> fits = on_a_circle(128);
  // Makes sure that rounding of the cosines and sines has not cost a vertex; otherwise the test
  // would pass without reaching the limit.
  ASSERT_EQ(hull_vertices(fits).size(), 128u);
  Variant points = points_array(fits);
  Variant result = run_quorvel(points);
  EXPECT_TRUE(same_bits(native_hull(fits), result_points(result.get())));

  // One vertex more is refused. The limit concerns vertices and not input points, since the
  // accepted case already has 129 points.
  Variant too_many = points_array(on_a_circle(129));
  EXPECT_EQ(raised([&] { run_quorvel(too_many); }), ErrorKind::SubscriptOutOfRange);
}

// ---- order and ratio ----

struct OptionCase {
  // Order and ratio as the caller passes them, and the numbers they should be taken as.
  const char* name;
  CellValue order;
  CellValue ratio;
  OutlineOptions converted;
};
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class Options : public WorksheetTest, public ::testing::WithParamInterface<OptionCase> {};

// The result, the empty one included, is the plain-double outline of the
// converted options, bit for bit; the caller's arguments are unchanged.
TEST_P(Options, GiveThePlainDoubleOutline) {
  const OptionCase& c = GetParam();
  Variant points = points_array(square_with_centre);
  // The options are passed as variables the function could write to, which is why they are
  // compared with their earlier state below.
  Variant selection = Variant::missing(), order = c.order.make(), ratio = c.ratio.make();
  // Bitwise snapshots, not copies: the arguments must not change at all.
  const VARIANT order_before = order.get(), ratio_before = ratio.get();

  Variant result;
  EXPECT_EQ(raised([&] { result = run_quorvel(points, selection, order, ratio); }), std::nullopt);

  const auto expected = plain_outline(square_with_centre, c.converted);
  // An empty expected outline is not an error: the call still has to return normally, with an
  // empty result.
  if (!expected) {
    EXPECT_EQ(result.type(), VT_EMPTY);
  } else {
    EXPECT_TRUE(same_bits(rows_of(*expected), result_points(result.get())));
  }
  // Comparing the bytes also compares the string pointer inside a text argument, so even replacing
  // the text by an equal new string would be noticed.
  EXPECT_EQ(std::memcmp(&order.get(), &order_before, sizeof(VARIANT)), 0);
  EXPECT_EQ(std::memcmp(&ratio.get(), &ratio_before, sizeof(VARIANT)), 0);
}

// An argument that was left out. It differs from an empty cell, which is a given value and
// converts to 0.
const CellValue none = CellValue::missing();

const OptionCase option_cases[] = {
    // order alone
    {"neither", none, none, {}},
    {"order_zero", CellValue::of(0), none, {0, {}}},
    {"order_empty", CellValue::empty(), none, {0, {}}},
    {"order_text", CellValue::text_of(L"smooth"), none, {}},
    {"order_null", CellValue::null(), none, {}},
    {"order_error_value", CellValue::error(2015), none, {}},
    {"order_one", CellValue::of(1), none, {1, {}}},
    {"order_text_number", CellValue::text_of(L"2"), none, {2, {}}},
    {"order_two_and_a_half", CellValue::of(2.5), none, {2, {}}},
    {"order_three_and_a_half", CellValue::of(3.5), none, {4, {}}},
    {"order_half", CellValue::of(0.5), none, {0, {}}},
    {"order_minus_half", CellValue::of(-0.5), none, {0, {}}},
    {"order_minus_point_six", CellValue::of(-0.6), none, {-1, {}}},
    {"order_true", CellValue::boolean(true), none, {-1, {}}},
    {"order_outside_32_bits", CellValue::of(3e9), none, {}},
    // Not a number, so no integer: it does not convert, as a value outside 32 bits.
    {"order_not_a_number", CellValue::of(std::numeric_limits<double>::quiet_NaN()), none, {}},
    {"order_largest", CellValue::of(2147483647), none, {2147483647, {}}},
    {"order_overflowing_the_row_total", CellValue::of(1e9), none, {1000000000, {}}},
    // ratio alone
    {"ratio_half", none, CellValue::of(0.5), {{}, 0.5}},
    {"ratio_one", none, CellValue::of(1), {{}, 1.0}},
    {"ratio_minus_two", none, CellValue::of(-2), {{}, -2.0}},
    {"ratio_text_number", none, CellValue::text_of(L"0.25"), {{}, 0.25}},
    {"ratio_text", none, CellValue::text_of(L"half"), {{}, 0.0}},
    {"ratio_empty", none, CellValue::empty(), {{}, 0.0}},
    {"ratio_null", none, CellValue::null(), {{}, 0.0}},
    {"ratio_error_value", none, CellValue::error(2015), {{}, 0.0}},
    // both
    {"order_and_ratio", CellValue::of(2), CellValue::of(0.5), {2, 0.5}},
    {"failing_order_and_ratio", CellValue::of(-3), CellValue::of(0.5), {-3, 0.5}},
};

INSTANTIATE_TEST_SUITE_P(Values, Options, ::testing::ValuesIn(option_cases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           return std::string(info.param.name);
                         });

// Order and ratio given as cell references arrive as one-cell Ranges and
// count by their values.
TEST_F(QuorvelTest, OptionsGivenAsCellReferencesCountByTheirValues) {
  Variant points = points_array(square_with_centre);
  // A double with one row answers its default member without arguments with the single value of
  // cell (1, 1), not with an array, so it can be used as a number.
  auto order_cell = RangeDouble::create(1);
  order_cell->set(1, 1, Variant::from_double(1));
  auto ratio_cell = RangeDouble::create(1);
  ratio_cell->set(1, 1, Variant::from_double(0.5));
  Variant selection = Variant::missing(), order = order_cell->argument(), ratio = ratio_cell->argument();
  Variant result = run_quorvel(points, selection, order, ratio);
  const auto expected = plain_outline(square_with_centre, {1, 0.5});
  EXPECT_TRUE(same_bits(rows_of(*expected), result_points(result.get())));
  // Each reference is evaluated once; a second evaluation would count twice here.
  EXPECT_EQ(order_cell->value_reads(), 1);
  EXPECT_EQ(ratio_cell->value_reads(), 1);
}

// A smoothing order that needs more memory than there is empties the
// result, and the process goes on.
TEST_F(QuorvelTest, SmoothingBeyondMemoryEmptiesTheResult) {
  const std::vector<Point> points = on_a_circle(100);
  Variant xy = points_array(points);
  // The order fits in 32 bits and converts, so it is the smoothing itself that runs out of memory.
  Variant selection = Variant::missing(), order = Variant::from_int32(3000000), ratio = Variant::missing();
  Variant result;
  EXPECT_EQ(raised([&] { result = run_quorvel(xy, selection, order, ratio); }), std::nullopt);
  EXPECT_EQ(result.type(), VT_EMPTY);
  // A second call without options must still work: 100 vertices and the closing row make 101.
  Variant again = run_quorvel(xy);
  EXPECT_EQ(result_points(again.get()).size(), 101u);
}

}  // namespace
}  // namespace quorvel::test
