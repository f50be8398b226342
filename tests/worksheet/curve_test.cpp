// Blended and distance on grid arguments: every form a polygon can take,
// the caller's order, the failures, nulls and other cell values, read counts.
#include <gtest/gtest.h>

#include <climits>

#include "geometry/double_polygon.h"
#include "tests/common/double_rows.h"
#include "tests/worksheet/range_double.h"
#include "tests/worksheet/support.h"
#include "worksheet/ole/functions.h"

namespace quorvel::test {
namespace {

const std::vector<Point> unit_square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const std::vector<Point> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};


// A closed polygon of n vertices given as n + 1 rows, the last repeating
// the first.
std::vector<Point> closed_polygon(int n) {
  std::vector<Point> rows;
  for (int k = 0; k <= n; ++k) {
    const int v = k % n;
    rows.push_back({static_cast<double>(v), static_cast<double>(v * v % 7)});
  }
  return rows;
}

// The polygon argument in the forms callers pass it.
enum class Form {
  DoubleArray,
  VariantArray,
  ZeroBasedArray,
  ArrayByReference,
  VariantByReference,
  Range,
  RangeOfCellObjects,
};

struct Polygon {
  automation::ComRef<RangeDouble> range;
  Variant held;      // the array or the range itself
  Variant argument;  // what is passed
};

Polygon polygon_of(Form form, const std::vector<Point>& points) {
  Polygon polygon;
  switch (form) {
    case Form::DoubleArray: polygon.argument = points_array(points, VT_R8); break;
    case Form::VariantArray: polygon.argument = points_array(points, VT_VARIANT); break;
    case Form::ZeroBasedArray: polygon.argument = points_array(points, VT_VARIANT, 0); break;
    case Form::ArrayByReference:
      polygon.held = points_array(points, VT_R8);
      polygon.argument = Variant::referring_to_array(&V_ARRAY(&polygon.held.get()), VT_R8);
      break;
    case Form::VariantByReference:
      polygon.held = points_array(points, VT_VARIANT);
      polygon.argument = reference_to(polygon.held.get());
      break;
    case Form::Range:
    case Form::RangeOfCellObjects:
      polygon.range = RangeDouble::with_points(points);
      polygon.range->answer_cell_objects(form == Form::RangeOfCellObjects);
      polygon.argument = polygon.range->argument();
      break;
  }
  return polygon;
}

class EveryForm : public WorksheetTest, public ::testing::WithParamInterface<Form> {};

TEST_P(EveryForm, GivesThePlainDoubleCurveAndScaling) {
  Polygon polygon = polygon_of(GetParam(), unit_square);
  LONG order = 1;
  Variant curve = run_blended(polygon.argument, order);
  int32_t native_order = 1;
  EXPECT_TRUE(same_bits(rows_of(blended(unit_square, native_order)), result_points(curve.get())));

  Polygon big = polygon_of(GetParam(), square);
  double ratio = 0.5;
  Variant scaled_result;
  worksheet::distance(&big.argument.get(), &ratio, scaled_result.out());
  EXPECT_EQ(ratio, 0.5);
  EXPECT_TRUE(same_bits(rows_of(scaled(square, 0.5)), result_points(scaled_result.get())));
}

std::string form_name(const ::testing::TestParamInfo<Form>& info) {
  static const char* const names[] = {"double_array",       "variant_array",
                                      "zero_based_array",   "array_by_reference",
                                      "variant_by_reference", "range",
                                      "range_of_cell_objects"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm,
                         ::testing::Values(Form::DoubleArray, Form::VariantArray,
                                           Form::ZeroBasedArray, Form::ArrayByReference,
                                           Form::VariantByReference, Form::Range,
                                           Form::RangeOfCellObjects),
                         form_name);

// ---- the caller's order ----

struct OrderCase {
  const char* name;
  int vertices;
  LONG order;
  LONG order_after;
  std::optional<ErrorKind> error;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class CallersOrder : public WorksheetTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CallersOrder, GetsOneAddedEvenWhenTheCallFails) {
  const OrderCase& c = GetParam();
  Variant polygon = points_array(closed_polygon(c.vertices));
  LONG order = c.order;
  Variant result;
  EXPECT_EQ(raised([&] { result = run_blended(polygon, order); }), c.error);
  EXPECT_EQ(order, c.order_after);
  if (c.error) {
    EXPECT_EQ(result.type(), VT_EMPTY);
  } else {
    EXPECT_EQ(result_elements(result.get()).size(),
              static_cast<size_t>(c.vertices) * c.order_after + 1);
  }
}

const OrderCase order_cases[] = {
    {"three", 4, 3, 4, {}},
    {"zero", 4, 0, 1, {}},
    {"minus_one", 4, -1, 0, ErrorKind::SubscriptOutOfRange},
    {"minus_five", 4, -5, -4, ErrorKind::SubscriptOutOfRange},
    {"largest_overflows_and_is_kept", 4, INT_MAX, INT_MAX, ErrorKind::Overflow},
    {"row_total_overflows", 4, 1 << 30, (1 << 30) + 1, ErrorKind::Overflow},
};

INSTANTIATE_TEST_SUITE_P(Values, CallersOrder, ::testing::ValuesIn(order_cases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- memory ----

struct MemoryCase {
  const char* name;
  int vertices;
  LONG order;
  bool only_32_bit;  // the 64-bit build could give this much, and slowly
};
void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class Memory : public WorksheetTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(Memory, CurveBeyondReachFailsCleanlyAndTheProcessGoesOn) {
  const MemoryCase& c = GetParam();
  if (c.only_32_bit && sizeof(void*) == 8) GTEST_SKIP() << "a 64-bit process can have this much";
  Variant polygon = points_array(closed_polygon(c.vertices));
  LONG order = c.order;
  EXPECT_EQ(raised([&] { run_blended(polygon, order); }), ErrorKind::OutOfMemory);
  EXPECT_EQ(order, c.order + 1);

  LONG small = 1;
  Variant curve = run_blended(polygon, small);
  EXPECT_EQ(result_elements(curve.get()).size(), 2u * c.vertices + 1);
}

const MemoryCase memory_cases[] = {
    // 4 x 100,000,001 weights: 3.2 GB
    {"weights", 1, 100000000, true},
    // 120,000,000 rows: a 3.84 GB array that SafeArrayCreate cannot allocate
    {"result_array", 100, 1199999, true},
    // 1,000,000,000 rows: more bytes than the API's 32-bit size can count
    {"result_beyond_the_api", 1000, 999999, false},
};

INSTANTIATE_TEST_SUITE_P(Values, Memory, ::testing::ValuesIn(memory_cases),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- degenerate polygons ----

Variant rows_array(int32_t rows) {
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 1}, {2, 1}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  LONG first[2] = {1, 1}, second[2] = {1, 2};
  Variant one = Variant::from_double(1);
  if (rows > 0) {
    SafeArrayPutElement(array, first, &one.get());
    SafeArrayPutElement(array, second, &one.get());
  }
  return Variant::owning_array(array, VT_VARIANT);
}

TEST_F(WorksheetTest, SingleRowGivesEmptyCurveAndFailedScaling) {
  for (const bool as_range : {false, true}) {
    auto range = RangeDouble::with_points({{1, 1}});
    Variant polygon = as_range ? range->argument() : rows_array(1);
    LONG order = 2;
    Variant curve = run_blended(polygon, order);
    const auto rows = result_elements(curve.get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].type(), VT_EMPTY);
    EXPECT_EQ(rows[0][1].type(), VT_EMPTY);
    EXPECT_EQ(raised([&] { run_distance(polygon, 0.5); }), ErrorKind::DivisionByZero);
  }
}

TEST_F(WorksheetTest, NoRowsFailAsSubscriptErrors) {
  for (const bool as_range : {false, true}) {
    auto range = RangeDouble::create(0);
    Variant polygon = as_range ? range->argument() : rows_array(0);
    LONG order = 1;
    EXPECT_EQ(raised([&] { run_blended(polygon, order); }), ErrorKind::SubscriptOutOfRange);
    EXPECT_EQ(raised([&] { run_distance(polygon, 0.5); }), ErrorKind::SubscriptOutOfRange);
  }
  Variant number = Variant::from_double(4);
  LONG order = 1;
  EXPECT_EQ(raised([&] { run_blended(number, order); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(raised([&] { run_distance(number, 1); }), ErrorKind::TypeMismatch);
}

// ---- cell values other than numbers ----

class CellValues : public WorksheetTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The pentagon, closed, with `value` as the x of vertex 3.
  Polygon pentagon_with(const CellValue& value) {
    Polygon polygon = polygon_of(GetParam() ? Form::Range : Form::VariantArray, closed_polygon(5));
    Variant x = value.make();
    if (polygon.range) {
      polygon.range->set(3, 1, std::move(x));
    } else {
      LONG indices[2] = {3, 1};
      SafeArrayPutElement(V_ARRAY(&polygon.argument.get()), indices, &x.get());
    }
    return polygon;
  }
};

// A null enters every element whose sum it is part of, also with the weight
// 0, and no other: with order 0, row s samples vertices s..s+3, so only row
// 4 (vertices 4, 5, 1, 2) keeps a number in x.
TEST_P(CellValues, NullsSpreadThroughTheCurveAndFailTheScaling) {
  Polygon polygon = pentagon_with(CellValue::null());
  LONG order = 0;
  Variant curve = run_blended(polygon.argument, order);
  const auto rows = result_elements(curve.get());
  ASSERT_EQ(rows.size(), 6u);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0].type(), r == 3 ? VT_R8 : VT_NULL) << "row " << r + 1;
    EXPECT_EQ(rows[r][1].type(), VT_R8) << "row " << r + 1;
  }
  EXPECT_EQ(raised([&] { run_distance(polygon.argument, 2); }), ErrorKind::InvalidUseOfNull);
}

// Text that reads as a number, a date and a boolean take part as numbers.
TEST_P(CellValues, TextNumbersDatesAndBooleansCountAsNumbers) {
  for (const CellValue& value :
       {CellValue::text_of(L"2"), CellValue::date(2), CellValue::boolean(true)}) {
    const double number = value.kind == CellValue::Kind::Boolean ? -1 : 2;
    Polygon polygon = pentagon_with(value);
    std::vector<Point> numeric = closed_polygon(5);
    numeric[2].x = number;
    LONG order = 1;
    int32_t native_order = 1;
    Variant curve = run_blended(polygon.argument, order);
    EXPECT_TRUE(same_bits(rows_of(blended(numeric, native_order)), result_points(curve.get())))
        << ::testing::PrintToString(value);
    Variant scaled_result = run_distance(polygon.argument, 0.5);
    EXPECT_TRUE(same_bits(rows_of(scaled(numeric, 0.5)), result_points(scaled_result.get())))
        << ::testing::PrintToString(value);
  }
}

TEST_P(CellValues, TextAndErrorValuesFail) {
  for (const CellValue& value : {CellValue::text_of(L"two"), CellValue::error(2015)}) {
    Polygon polygon = pentagon_with(value);
    LONG order = 1;
    EXPECT_EQ(raised([&] { run_blended(polygon.argument, order); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(raised([&] { run_distance(polygon.argument, 0.5); }), ErrorKind::TypeMismatch);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, CellValues, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "range" : "variant_array");
                         });

// Every numeric element type takes part as the double it holds, with one
// rule for all three functions: the results are doubles with the bits of
// the same polygon in an array of doubles.
class NumericElements : public WorksheetTest, public ::testing::WithParamInterface<VARTYPE> {};

TEST_P(NumericElements, TakePartAsDoubles) {
  Variant doubles = points_array(square, VT_R8);
  Variant typed = points_array(square, GetParam());
  LONG order = 1, same_order = 1;
  EXPECT_TRUE(same_bits(result_points(run_blended(doubles, order).get()),
                        result_points(run_blended(typed, same_order).get())));
  EXPECT_TRUE(same_bits(result_points(run_distance(doubles, 0.5).get()),
                        result_points(run_distance(typed, 0.5).get())));
  EXPECT_TRUE(same_bits(result_points(run_quorvel(doubles).get()),
                        result_points(run_quorvel(typed).get())));
}

INSTANTIATE_TEST_SUITE_P(Arrays, NumericElements,
                         ::testing::Values(VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_I8,
                                           VT_UI8, VT_INT, VT_UINT, VT_R4, VT_CY, VT_DECIMAL),
                         [](const ::testing::TestParamInfo<VARTYPE>& info) {
                           return "vt_" + std::to_string(info.param);
                         });

// Large whole numbers in cells of any numeric type, or as dates or text,
// give the bits of the same numbers as doubles: each product and sum is one
// rounded double operation whatever the cell holds. (oleaut32's own
// arithmetic on such cells rounds twice on the 32-bit Wine, and adds a date
// to a double in decimal arithmetic.)
struct TypedCells {
  const char* name;
  VARTYPE type;
  double largest;  // the coordinates are whole numbers from 0 to this
};
void PrintTo(const TypedCells& c, std::ostream* out) { *out << c.name; }

class NumberTypes : public WorksheetTest, public ::testing::WithParamInterface<TypedCells> {};

// A closed polygon of `n` vertices at whole coordinates up to `largest`,
// from a fixed seed; with thousandths when `fractions` (a date's time of day).
std::vector<Point> whole_number_polygon(int n, double largest, bool fractions) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double whole = static_cast<double>(state % (static_cast<uint64_t>(largest) + 1));
    return fractions ? whole + static_cast<double>(state % 1000) / 1000 : whole;
  };
  std::vector<Point> rows;
  for (int k = 0; k < n; ++k) rows.push_back({next(), next()});
  rows.push_back(rows.front());
  return rows;
}

TEST_P(NumberTypes, GiveTheBitsOfTheSameDoubles) {
  const std::vector<Point> polygon =
      whole_number_polygon(150, GetParam().largest, GetParam().type == VT_DATE);
  Variant doubles = points_array(polygon, VT_R8);
  Variant typed = typed_points(polygon, GetParam().type);
  for (LONG order : {20, 27}) {
    LONG same_order = order;
    EXPECT_TRUE(same_bits(result_points(run_blended(doubles, order).get()),
                          result_points(run_blended(typed, same_order).get())))
        << "order " << order;
  }
  for (double ratio : {0.7, 1.3}) {
    EXPECT_TRUE(same_bits(result_points(run_distance(doubles, ratio).get()),
                          result_points(run_distance(typed, ratio).get())))
        << "ratio " << ratio;
  }
  Variant selection = Variant::missing(), order = Variant::from_int32(3), ratio = Variant::from_double(1.1);
  Variant same_selection = Variant::missing();
  EXPECT_TRUE(same_bits(result_points(run_quorvel(doubles, selection, order, ratio).get()),
                        result_points(run_quorvel(typed, same_selection, order, ratio).get())));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NumberTypes,
    ::testing::Values(TypedCells{"I1", VT_I1, 127}, TypedCells{"UI1", VT_UI1, 255},
                      TypedCells{"I2", VT_I2, 32767}, TypedCells{"UI2", VT_UI2, 65535},
                      TypedCells{"I4", VT_I4, 16777216}, TypedCells{"UI4", VT_UI4, 16777216},
                      TypedCells{"INT", VT_INT, 16777216}, TypedCells{"UINT", VT_UINT, 16777216},
                      TypedCells{"I8", VT_I8, 16777216}, TypedCells{"UI8", VT_UI8, 16777216},
                      TypedCells{"R4", VT_R4, 16777216}, TypedCells{"CY", VT_CY, 16777216},
                      TypedCells{"DECIMAL", VT_DECIMAL, 16777216}, TypedCells{"DATE", VT_DATE, 2000000},
                      TypedCells{"TEXT", VT_BSTR, 16777216}),
    [](const ::testing::TestParamInfo<TypedCells>& info) { return std::string(info.param.name); });

// A reference to nothing is a value of no usable kind: a type mismatch, and
// the pointer is never followed.
TEST_P(CellValues, NullReferencesAreTypeMismatches) {
  for (const VARTYPE type : {VT_R8, VT_BSTR, VT_DECIMAL, VT_DISPATCH, VT_VARIANT}) {
    Polygon polygon = pentagon_with(CellValue::empty());
    Variant reference = null_reference(type);
    if (polygon.range) {
      polygon.range->set(3, 1, reference);
    } else {
      LONG indices[2] = {3, 1};
      SafeArrayPutElement(V_ARRAY(&polygon.argument.get()), indices, &reference.get());
    }
    LONG order = 1;
    EXPECT_EQ(raised([&] { run_blended(polygon.argument, order); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(raised([&] { run_distance(polygon.argument, 0.5); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(raised([&] { run_quorvel(polygon.argument); }), ErrorKind::TypeMismatch);
  }
}

// ---- reads ----

// Blended reads every vertex cell 8 x q times in all (each of N x q samples
// reads four vertices, two cells each), distance each twice; neither reads
// the closing row.
TEST_F(WorksheetTest, EveryUseReadsTheCellAgainAndTheLastRowNever) {
  auto range = RangeDouble::with_points(closed_polygon(5));
  range->set(6, 1, from_string(L"never read"));
  Variant argument = range->argument();
  LONG order = 2;  // q = 3
  run_blended(argument, order);
  EXPECT_EQ(range->total_reads(), 8 * 5 * 3);
  for (int32_t r = 1; r <= 5; ++r) EXPECT_EQ(range->reads(r, 1), 4 * 3) << r;
  EXPECT_EQ(range->reads(6, 1), 0);

  auto scaled_range = RangeDouble::with_points(closed_polygon(5));
  Variant scaled_argument = scaled_range->argument();
  run_distance(scaled_argument, 2);
  EXPECT_EQ(scaled_range->total_reads(), 4 * 5);
  for (int32_t r = 1; r <= 5; ++r) EXPECT_EQ(scaled_range->reads(r, 2), 2) << r;
  EXPECT_EQ(scaled_range->reads(6, 1) + scaled_range->reads(6, 2), 0);
}

}  // namespace
}  // namespace quorvel::test
