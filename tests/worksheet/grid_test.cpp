// The rules by which the worksheet functions read their arguments: kinds,
// row counts, cell access, conversions, VARIANT arithmetic, the missing test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <variant>

#include "tests/worksheet/range_double.h"
#include "tests/worksheet/support.h"
#include "worksheet/cell_rules.h"
#include "worksheet/ole/functions.h"
#include "worksheet/ole/grid.h"

namespace quorvel::test {
namespace {

using automation::ArrayLock;
using worksheet::cell;
using worksheet::Quantity;
using automation::HostError;
using automation::SafeArray;

// Adds nothing to WorksheetTest. It only groups the plain tests under one name, while the
// parameterized fixtures below derive from WorksheetTest directly because each brings its own
// parameter type.
class GridTest : public WorksheetTest {};

// Every coordinate is different and they count up in reading order, so cell (r, c) holds 2 * (r -
// 1) + c. A read of the wrong row or column shows in the value: (4, 1) is 7 and (5, 2) is 10.
const std::vector<Point> five_points = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};

// ---- arrays ----

TEST_F(GridTest, ArrayRowCountIsTheUpperBoundOfTheFirstDimension) {
  Variant array = points_array(five_points);
  EXPECT_EQ(worksheet::row_count(array.get()), 5);
  // The vertex count is one less than the row count, so five rows give 4.
  EXPECT_EQ(worksheet::vertex_count(array.get()), 4);
  EXPECT_EQ(worksheet::to_double(cell(array.get(), 5, 2).get()), 10);
}

TEST_F(GridTest, ZeroBasedArrayIsReadFromRowOne) {
  Variant array = points_array({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, VT_VARIANT, 0);
  // The lower bound of 0 does not shift the numbering: the four points are still found at rows 1
  // to 4.
  EXPECT_EQ(worksheet::row_count(array.get()), 4);
  EXPECT_EQ(worksheet::to_double(cell(array.get(), 1, 1).get()), 1);
  EXPECT_EQ(worksheet::to_double(cell(array.get(), 4, 2).get()), 8);
}

TEST_F(GridTest, ArrayWhoseRowsStartAboveOneFailsAtItsFirstRead) {
  // The pairs are lower and upper bound, so this array has only the four rows 2 to 5. The row
  // count is still 5, which means a loop from 1 to the count fails at row 1 instead of quietly
  // skipping it.
  Variant array = array_of(VT_R8, {2, 5}, {1, 2}, [](int32_t, int32_t) {
    return Variant::from_double(1);
  });
  EXPECT_EQ(worksheet::row_count(array.get()), 5);
  EXPECT_EQ(raised([&] { cell(array.get(), 1, 1); }), ErrorKind::SubscriptOutOfRange);
}

TEST_F(GridTest, IndexesNameTheRowThenTheColumn) {
  // Each element spells out its own position, so swapped indexes cannot pass: (3, 2) must give 32.
  Variant array = array_of(VT_VARIANT, {1, 3}, {1, 2}, [](int32_t r, int32_t c) {
    return Variant::from_double(10 * r + c);
  });
  EXPECT_EQ(worksheet::to_double(cell(array.get(), 3, 2).get()), 32);
  EXPECT_EQ(worksheet::to_double(cell(array.get(), 2, 1).get()), 21);
  // One step past each edge of a 3 by 2 array: column 3, row 4, row 0 and column 0. The bounds
  // check has to cover both ends of both dimensions.
  for (auto [r, c] : {std::pair{2, 3}, {4, 1}, {0, 1}, {1, 0}})
    EXPECT_EQ(raised([&] { cell(array.get(), r, c); }), ErrorKind::SubscriptOutOfRange)
        << r << ", " << c;
}

TEST_F(GridTest, OnlyTwoDimensionalArraysCanBeRead) {
  Variant vector = vector_of(6);
  // Counting looks at the first dimension alone and so succeeds for any number of dimensions. A
  // valid row count therefore does not promise that the cells can be read; cell checks the number
  // of dimensions itself.
  EXPECT_EQ(worksheet::row_count(vector.get()), 6);
  EXPECT_EQ(raised([&] { cell(vector.get(), 1, 1); }), ErrorKind::SubscriptOutOfRange);

  // SAFEARRAYBOUND holds the element count first and then the lower bound, unlike the lower and
  // upper pairs given to array_of. {2, 1} is two elements starting at 1, hence the row count of 2.
  SAFEARRAYBOUND bounds[3] = {{2, 1}, {2, 1}, {2, 1}};
  Variant cube = Variant::owning_array(SafeArrayCreate(VT_VARIANT, 3, bounds), VT_VARIANT);
  EXPECT_EQ(worksheet::row_count(cube.get()), 2);
  EXPECT_EQ(raised([&] { cell(cube.get(), 1, 1); }), ErrorKind::SubscriptOutOfRange);
}

TEST_F(GridTest, ArraysHeldByReferenceReadAsTheArray) {
  Variant array = points_array(five_points);
  // Both references point into the storage of `array`, this one at its SAFEARRAY pointer and the
  // next at the whole VARIANT, so `array` has to outlive them.
  Variant by_array_reference = Variant::referring_to_array(&V_ARRAY(&array.get()), VT_R8);
  Variant by_variant_reference = reference_to(array.get());
  for (const Variant* argument : {&by_array_reference, &by_variant_reference}) {
    EXPECT_EQ(worksheet::row_count(argument->get()), 5);
    EXPECT_EQ(worksheet::to_double(cell(argument->get(), 4, 1).get()), 7);
  }
}

TEST_F(GridTest, ArrayVariableNeverAllocatedHasNoRows) {
  // This is what a dynamic array variable looks like before it is given a size: the reference is
  // valid but the SAFEARRAY pointer behind it is null. It has to be tested before any bound is
  // read, and it fails as a bad subscript, not as a type mismatch.
  SAFEARRAY* nothing = nullptr;
  Variant argument = Variant::referring_to_array(&nothing, VT_VARIANT);
  EXPECT_EQ(raised([&] { worksheet::row_count(argument.get()); }),
            ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(raised([&] { cell(argument.get(), 1, 1); }), ErrorKind::SubscriptOutOfRange);
}

// Every element type an array can have is read as a VARIANT of that type.
class ElementType : public WorksheetTest, public ::testing::WithParamInterface<VARTYPE> {};

TEST_P(ElementType, IsReadAsAVariantOfThatType) {
  const VARTYPE type = GetParam();
  Variant array = array_of(type, {1, 2}, {1, 2}, [](int32_t r, int32_t c) {
    // Only element (2, 1) is not zero. SAFEARRAY data runs down the columns, so it is the second
    // of four elements, and a wrong element size or swapped indexes would land on something other
    // than the 3.
    return Variant::from_int32(r == 2 && c == 1 ? 3 : 0);
  });
  const Variant value = cell(array.get(), 2, 1);
  // An element of a VT_VARIANT array is itself a VARIANT and comes back with the type stored in
  // it, here the VT_I4 made by from_int32.
  EXPECT_EQ(value.type(), type == VT_VARIANT ? VARTYPE{VT_I4} : type);
  // A VT_BOOL element keeps only true or false, and true is -1 as a number, so the 3 written comes
  // back as -1.
  EXPECT_EQ(worksheet::to_double(value.get()), type == VT_BOOL ? -1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ElementType,
                         ::testing::Values(VT_VARIANT, VT_R8, VT_R4, VT_I4, VT_I2, VT_UI1, VT_BOOL,
                                           VT_DATE, VT_CY, VT_DECIMAL, VT_BSTR));

// The element type a VARIANT claims for its array must be what the array
// holds: elements of another size are never read as doubles or VARIANTs.
TEST_F(GridTest, ArrayOfAnotherElementSizeThanItsTypeIsATypeMismatch) {
  // Four 4-byte integers take 16 bytes. Read as 8-byte doubles, element (2, 2) would start at byte
  // 24, past the end of the data, so the element size must be compared before the address is used.
  Variant integers = array_of(VT_I4, {1, 2}, {1, 2}, [](int32_t, int32_t) {
    return Variant::from_int32(1);
  });
  Variant doubles = array_of(VT_R8, {1, 2}, {1, 2}, [](int32_t, int32_t) {
    return Variant::from_double(1);
  });
  for (const auto& [array, claimed] : {std::pair{&integers, VARTYPE{VT_R8}},
                                       std::pair{&doubles, VARTYPE{VT_VARIANT}}}) {
    // The claimed type is kept in the referring VARIANT, apart from the array, which is how the
    // two can disagree. `held` must stay alive as long as `argument` refers to it.
    SAFEARRAY* held = V_ARRAY(&array->get());
    Variant argument = Variant::referring_to_array(&held, claimed);
    EXPECT_EQ(raised([&] { cell(argument.get(), 2, 2); }), ErrorKind::TypeMismatch);
    // The complete functions must refuse the array as well, so any way they have of reading
    // elements without going through cell is held to the same rule.
    EXPECT_EQ(raised([&] { run_quorvel(argument); }), ErrorKind::TypeMismatch);
    LONG order = 0;
    EXPECT_EQ(raised([&] { run_blended(argument, order); }), ErrorKind::TypeMismatch);
  }
}

// ---- values that are neither a Range nor an array ----

class SingleValue : public WorksheetTest, public ::testing::WithParamInterface<CellValue> {};

TEST_P(SingleValue, HasNoRowsAndNoCells) {
  Variant argument = GetParam().make();
  EXPECT_FALSE(worksheet::is_range(argument.get()));
  EXPECT_EQ(raised([&] { worksheet::row_count(argument.get()); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(raised([&] { worksheet::vertex_count(argument.get()); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(raised([&] { cell(argument.get(), 1, 1); }), ErrorKind::TypeMismatch);
}

// Text that looks like an address, such as A1:B4, is still only text and is not resolved to a
// Range. All of these values fail as a type mismatch, whereas a bad array index fails as a
// subscript out of range.
INSTANTIATE_TEST_SUITE_P(Arguments, SingleValue,
                         ::testing::Values(CellValue::of(5), CellValue::text_of(L"A1:B4"),
                                           CellValue::boolean(true), CellValue::empty(),
                                           CellValue::null(), CellValue::error(2015),
                                           CellValue::missing()));

// ---- Range ----

TEST_F(GridTest, RangeRowsAreCountedThroughRowsAndCount) {
  auto range = RangeDouble::create(3);
  range->set(1, 1, Variant::from_double(4));
  Variant argument = range->argument();
  EXPECT_TRUE(worksheet::is_range(argument.get()));
  EXPECT_EQ(worksheet::row_count(argument.get()), 3);
  // The call counts are running totals. One row_count asks for Rows once and Count once, and the
  // vertex_count below adds exactly one more Count, so neither function may ask the host twice for
  // the same answer.
  EXPECT_EQ(range->rows_calls(), 1);
  EXPECT_EQ(range->count_calls(), 1);
  EXPECT_EQ(worksheet::vertex_count(argument.get()), 2);
  EXPECT_EQ(range->count_calls(), 2);
}

TEST_F(GridTest, RangeCellsBelowAndRightOfTheRangeReadAsEmpty) {
  auto range = RangeDouble::create(3);
  Variant argument = range->argument();
  // Unlike an array, a Range is not checked against its own size. The read counts below show that
  // the request really reached the object and that the empty value is its answer.
  EXPECT_EQ(cell(argument.get(), 4, 1).type(), VT_EMPTY);
  EXPECT_EQ(cell(argument.get(), 1, 3).type(), VT_EMPTY);
  EXPECT_EQ(range->reads(4, 1), 1);
  EXPECT_EQ(range->reads(1, 3), 1);
}

TEST_F(GridTest, RangeCountIsConvertedLikeAnyValue) {
  auto range = RangeDouble::create(0);
  Variant argument = range->argument();
  range->set_count(from_string(L"3"));
  EXPECT_EQ(worksheet::row_count(argument.get()), 3);
  range->set_count(Variant::from_double(2.5));  // 2.5 - 1 = 1.5 rounds to 2
  EXPECT_EQ(worksheet::row_count(argument.get()), 2);
  // The 1 is subtracted before rounding. Rounding first would give 2 - 1 = 1, so the vertex count
  // cannot be derived from the row count when Count is not whole.
  EXPECT_EQ(worksheet::vertex_count(argument.get()), 2);
  // 3e9 is above 2147483647, the largest 32-bit row count, and must fail instead of wrapping to a
  // negative one.
  range->set_count(Variant::from_double(3e9));
  EXPECT_EQ(raised([&] { worksheet::row_count(argument.get()); }), ErrorKind::Overflow);
}

TEST_F(GridTest, RangeHeldByReferenceIsARange) {
  auto range = RangeDouble::with_points(five_points);
  Variant direct = range->argument();
  Variant by_variant_reference = reference_to(direct.get());
  // A borrowed copy of the pointer, with no reference added; `direct` keeps the object alive. The
  // raw VARIANT below only refers to this local and owns nothing, so it needs no clearing.
  IDispatch* object = V_DISPATCH(&direct.get());
  VARIANT by_dispatch_reference;
  V_VT(&by_dispatch_reference) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(&by_dispatch_reference) = &object;
  for (const VARIANT* argument : {&by_variant_reference.get(), &by_dispatch_reference}) {
    EXPECT_TRUE(worksheet::is_range(*argument));
    EXPECT_EQ(worksheet::row_count(*argument), 5);
    EXPECT_EQ(worksheet::to_double(cell(*argument, 2, 2).get()), 4);
  }
}

TEST_F(GridTest, ObjectWithoutTheRangeInterfaceIsReadButNotCounted) {
  auto object = RangeDouble::with_points(five_points);
  object->answer_range_interface(false);
  Variant argument = object->argument();
  // Counting requires the Range interface, but reading a cell does not. The same object is
  // therefore refused by row_count and still answers cell.
  EXPECT_FALSE(worksheet::is_range(argument.get()));
  EXPECT_EQ(raised([&] { worksheet::row_count(argument.get()); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(worksheet::to_double(cell(argument.get(), 1, 2).get()), 2);
}

TEST_F(GridTest, FailedHostCallsCarryTheHostsCodeAndText) {
  auto range = RangeDouble::with_points(five_points);
  range->fail_cell(2, 1, 0x800A03EC, L"Unable to get the _Default property");
  Variant argument = range->argument();
  // The exception is caught by hand because the test looks at its code, text and source, while
  // `raised` is compared by error kind alone.
  try {
    cell(argument.get(), 2, 1);
    ADD_FAILURE() << "the read succeeded";
  } catch (const HostError& e) {
    // The literal does not fit a signed 32-bit integer and is therefore unsigned, while HRESULT is
    // signed. The cast makes both sides the same type.
    EXPECT_EQ(e.hresult(), static_cast<HRESULT>(0x800A03EC));
    EXPECT_EQ(e.description(), L"Unable to get the _Default property");
    EXPECT_EQ(e.source(), L"Microsoft Excel");
  }
  range->fail_rows(0x800A03EC, L"Unable to get the Rows property");
  EXPECT_THROW(worksheet::row_count(argument.get()), HostError);
}

// ---- conversions ----

using Expected = std::variant<double, ErrorKind>;

// One value with the outcome of each of the three conversions, where an ErrorKind means that the
// conversion must fail that way. The 32-bit result is also written as a double and is cast when
// compared.
struct ConversionCase {
  const char* name;
  CellValue value;
  Expected as_double;
  Expected as_int32;
  std::variant<bool, ErrorKind> as_bool;
};
// GoogleTest finds this overload by argument lookup and uses it to show the case by name in
// failure messages.
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

// How the value reaches the conversion: itself, through a reference, or as
// a cell object of a Range whose default value it is.
enum class Holder { Direct, Reference, CellObject };

class Conversion
    : public WorksheetTest,
      public ::testing::WithParamInterface<std::tuple<ConversionCase, Holder>> {
 protected:
  // Runs `convert` on the value as the holder presents it.
  template <class Convert>
  void with_value(Convert convert) {
    Variant value = std::get<0>(GetParam()).value.make();
    switch (std::get<1>(GetParam())) {
      case Holder::Direct: convert(value.get()); break;
      // The temporary reference lives until the end of this statement, so it is valid for the
      // whole call to `convert`.
      case Holder::Reference: convert(reference_to(value.get()).get()); break;
      case Holder::CellObject: {
        auto range = RangeDouble::create(1);
        range->answer_cell_objects(true);
        range->set(1, 1, std::move(value));
        Variant argument = range->argument();
        // The value is not unpacked here. `convert` receives the cell object itself and has to
        // fetch the default value, which is the step this holder exists to test.
        const Variant cell_object = cell(argument.get(), 1, 1);
        // Without this check a plain value returned by the double would let the case pass without
        // testing a cell object at all.
        ASSERT_EQ(cell_object.type(), VT_DISPATCH);
        convert(cell_object.get());
        break;
      }
    }
  }
};

// Turns a conversion into something that can be compared: its result, or the kind of the Error it
// threw. Exceptions of other types are not caught and fail the test.
template <class T>
std::variant<T, ErrorKind> outcome(T (*convert)(const VARIANT&), const VARIANT& value) {
  try {
    return convert(value);
  } catch (const Error& e) {
    return e.kind();
  }
}

TEST_P(Conversion, FollowsTheAutomationRules) {
  const ConversionCase& c = std::get<0>(GetParam());
  with_value([&](const VARIANT& value) {
    const auto as_double = outcome(&worksheet::to_double, value);
    if (std::holds_alternative<double>(c.as_double) && std::holds_alternative<double>(as_double))
      EXPECT_EQ(std::get<double>(as_double), std::get<double>(c.as_double));
    else
      EXPECT_EQ(as_double, c.as_double);
    const auto as_int32 = outcome(&worksheet::to_int32, value);
    // The expected value is a variant of double and the actual one a variant of int32_t, which
    // cannot be compared directly, so the expectation is rebuilt in the second type.
    if (std::holds_alternative<double>(c.as_int32))
      EXPECT_EQ(as_int32, (std::variant<int32_t, ErrorKind>(
                              static_cast<int32_t>(std::get<double>(c.as_int32)))));
    else
      EXPECT_EQ(as_int32, (std::variant<int32_t, ErrorKind>(std::get<ErrorKind>(c.as_int32))));
    EXPECT_EQ(outcome(&worksheet::to_bool_null_as_false, value), c.as_bool);
  });
}

constexpr ErrorKind mismatch = ErrorKind::TypeMismatch;
constexpr ErrorKind null_use = ErrorKind::InvalidUseOfNull;
constexpr ErrorKind overflow = ErrorKind::Overflow;

// The columns are double, 32-bit integer and bool. Halves round to the even neighbour: 2.5 gives
// 2, 3.5 gives 4 and 36526.5 gives 36526. Range is judged after rounding, so 2147483647.4 still
// fits. The bool does not go through the integer, since 2147483648 overflows there and is still
// true. The words True and false convert to bool but not to a number.
const ConversionCase conversions[] = {
    {"empty", CellValue::empty(), 0.0, 0.0, false},
    {"null", CellValue::null(), null_use, null_use, false},
    {"true", CellValue::boolean(true), -1.0, -1.0, true},
    {"false", CellValue::boolean(false), 0.0, 0.0, false},
    {"zero", CellValue::of(0), 0.0, 0.0, false},
    {"two_and_a_half", CellValue::of(2.5), 2.5, 2.0, true},
    {"three_and_a_half", CellValue::of(3.5), 3.5, 4.0, true},
    {"minus_two_and_a_half", CellValue::of(-2.5), -2.5, -2.0, true},
    {"minus_point_six", CellValue::of(-0.6), -0.6, -1.0, true},
    {"minus_three", CellValue::of(-3), -3.0, -3.0, true},
    {"just_below_the_limit", CellValue::of(2147483647.4), 2147483647.4, 2147483647.0, true},
    {"the_limit", CellValue::of(2147483648.0), 2147483648.0, overflow, true},
    {"date", CellValue::date(36526.5), 36526.5, 36526.0, true},
    {"text_number", CellValue::text_of(L"2.5"), 2.5, 2.0, true},
    {"text_zero", CellValue::text_of(L"0"), 0.0, 0.0, false},
    {"text_true", CellValue::text_of(L"True"), mismatch, mismatch, true},
    {"text_false", CellValue::text_of(L"false"), mismatch, mismatch, false},
    {"text", CellValue::text_of(L"abc"), mismatch, mismatch, mismatch},
    {"empty_text", CellValue::text_of(L""), mismatch, mismatch, mismatch},
    {"error_value", CellValue::error(2015), mismatch, mismatch, mismatch},
    {"missing", CellValue::missing(), mismatch, mismatch, mismatch},
    {"array", CellValue::array(), mismatch, mismatch, mismatch},
};

std::string conversion_name(const ::testing::TestParamInfo<std::tuple<ConversionCase, Holder>>& info) {
  // Indexed by the numeric value of Holder, so the entries must keep the order of that enum, and a
  // new holder needs a suffix here or the lookup runs past the end. The suffix also keeps the
  // three runs of one case apart by name.
  static const char* const holders[] = {"", "_by_reference", "_in_a_cell_object"};
  return std::string(std::get<0>(info.param).name) +
         holders[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Values, Conversion,
    ::testing::Combine(::testing::ValuesIn(conversions),
                       ::testing::Values(Holder::Direct, Holder::Reference, Holder::CellObject)),
    conversion_name);

// ---- arithmetic ----

// A VARIANT result: its type and, for numbers and dates, its value.
struct Result {
  VARTYPE type;
  // Set to 0 for empty and null results, so that the whole Result can be compared without a
  // special case.
  double value;
};

struct ArithmeticCase {
  const char* name;
  CellValue value;
  std::variant<Result, ErrorKind> twice;      // product(value, 2)
  std::variant<Result, ErrorKind> plus_two;   // sum(2, value)
};
void PrintTo(const ArithmeticCase& c, std::ostream* out) { *out << c.name; }

class Arithmetic : public WorksheetTest, public ::testing::WithParamInterface<ArithmeticCase> {};

// The arithmetic's result as the VARIANT the COM add-in's array holds.
std::variant<Result, ErrorKind> outcome_of(const std::function<Quantity()>& operation) {
  try {
    const Quantity result = operation();
    switch (result.kind) {
      case Quantity::Kind::Empty: return Result{VT_EMPTY, 0};
      case Quantity::Kind::Number: return Result{VT_R8, result.value};
      case Quantity::Kind::Date: return Result{VT_DATE, result.value};
      case Quantity::Kind::Null: return Result{VT_NULL, 0};
    }
    // Reached only if `kind` holds something other than the four cases above.
    return Result{VT_EMPTY, 0};
  } catch (const Error& e) {
    return e.kind();
  }
}

void expect_same(const std::variant<Result, ErrorKind>& actual,
                 const std::variant<Result, ErrorKind>& expected) {
  // Stops here when one side is a value and the other an error. Going on would make std::get throw
  // for the alternative that is not held, hiding the real difference.
  ASSERT_EQ(actual.index(), expected.index());
  if (const auto* kind = std::get_if<ErrorKind>(&expected)) {
    EXPECT_EQ(std::get<ErrorKind>(actual), *kind);
    return;
  }
  EXPECT_EQ(std::get<Result>(actual).type, std::get<Result>(expected).type);
  // Compared exactly, with no tolerance. The expected numbers in the table are written as the same
  // double operations, so even the rounding must agree.
  EXPECT_EQ(std::get<Result>(actual).value, std::get<Result>(expected).value);
}

TEST_P(Arithmetic, FollowsTheAutomationRules) {
  Variant value = GetParam().value.make();
  // quantity_of is called inside the lambda so that a value it refuses is recorded as the outcome,
  // just like a failure in the product itself.
  expect_same(outcome_of([&] { return worksheet::product(worksheet::quantity_of(value.get()), 2); }),
              GetParam().twice);
  expect_same(outcome_of([&] { return worksheet::sum(Quantity::of(2), worksheet::quantity_of(value.get())); }),
              GetParam().plus_two);
}

// A date keeps its type when a number is added but not when it is multiplied: 100.5 gives the date
// 102.5 and the plain number 201. True counts as -1, giving -2 and 2 - 1 = 1. Null makes the
// result null instead of an error.
const ArithmeticCase arithmetic[] = {
    {"empty", CellValue::empty(), Result{VT_R8, 0}, Result{VT_R8, 2}},
    {"number", CellValue::of(1.25), Result{VT_R8, 2.5}, Result{VT_R8, 3.25}},
    {"text_number", CellValue::text_of(L"3.25"), Result{VT_R8, 6.5}, Result{VT_R8, 5.25}},
    {"null", CellValue::null(), Result{VT_NULL, 0}, Result{VT_NULL, 0}},
    {"true", CellValue::boolean(true), Result{VT_R8, -2}, Result{VT_R8, 1}},
    {"date", CellValue::date(100.5), Result{VT_R8, 201}, Result{VT_DATE, 102.5}},
    // A serial number whose sum with 2 must round: still a date, the double sum.
    {"date_rounded", CellValue::date(45000.123456789), Result{VT_R8, 45000.123456789 * 2},
     Result{VT_DATE, 2 + 45000.123456789}},
    {"text", CellValue::text_of(L"x"), mismatch, mismatch},
    {"error_value", CellValue::error(2015), mismatch, mismatch},
};

INSTANTIATE_TEST_SUITE_P(Values, Arithmetic, ::testing::ValuesIn(arithmetic),
                         [](const ::testing::TestParamInfo<ArithmeticCase>& info) {
                           return std::string(info.param.name);
                         });

// Products and sums of doubles are the IEEE results on every build (the
// 32-bit oleaut32 of Wine rounds some VarMul products twice).
TEST_F(GridTest, DoubleArithmeticIsExact) {
  // The seed is fixed, so every run tests the same numbers. It must not be zero, because shifts
  // and exclusive-ors would then produce zeros forever.
  uint64_t state = 88172645463325252u;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, and the divisor is 2 to
    // the power 53, so the result lies in [0, 1).
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  int mismatches = 0;
  for (int i = 0; i < 50000; ++i) {
    // x lies in [-500, 500) and y in [-1.5, 1.5), so both signs and quite different magnitudes
    // meet in the sums and products.
    const double x = next() * 1000 - 500;
    const double y = next() * 3 - 1.5;
    const Variant vx = Variant::from_double(x), vy = Variant::from_double(y);
    const Quantity qx = worksheet::quantity_of(vx.get()), qy = worksheet::quantity_of(vy.get());
    // Compared bit by bit, so an error in the last place or a lost sign of zero counts.
    // Differences are tallied and reported once, not up to 100000 times.
    if (!same_bits(worksheet::product(qx, y).value, x * y)) ++mismatches;
    if (!same_bits(worksheet::sum(qx, qy).value, x + y)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

// An empty element that a double is added to counts as 0.0, so -0.0 + empty
// is +0.0, as the plain-double code computes it.
TEST_F(GridTest, EmptyPlusDoubleIsZeroPlusTheDouble) {
  const Variant empty, negative_zero = Variant::from_double(-0.0);
  // The sign bit is examined because -0.0 == 0.0 is true. Returning the other operand unchanged
  // when one is empty would give -0.0 and fail here.
  EXPECT_FALSE(std::signbit(
      worksheet::sum(worksheet::quantity_of(empty.get()), worksheet::quantity_of(negative_zero.get())).value));
}

// ---- the missing test ----

TEST_F(GridTest, OnlyTheOmittedMarkerIsMissing) {
  Variant omitted = Variant::missing();
  EXPECT_TRUE(worksheet::is_missing(&omitted.get()));
  EXPECT_TRUE(worksheet::is_missing(&reference_to(omitted.get()).get()));
  // A null pointer counts as an omitted argument too, so it must be tested before the VARIANT is
  // looked at.
  EXPECT_TRUE(worksheet::is_missing(nullptr));
  // Error values have the same VARIANT type as the omitted marker and differ only in their code,
  // so testing the type alone would wrongly take them for missing.
  for (const CellValue& value : {CellValue::error(2015), CellValue::error(2042),
                                 CellValue::empty(), CellValue::of(0), CellValue::null()}) {
    Variant given = value.make();
    EXPECT_FALSE(worksheet::is_missing(&given.get())) << ::testing::PrintToString(value);
  }
}

// ---- holders ----

// A result beyond what the API's 32-bit byte count can express is memory
// that cannot be had; the API itself would wrap the count and hand out an
// array smaller than its bounds.
TEST_F(GridTest, ArraysBeyondTheApisSizeFailAsOutOfMemory) {
  // 400000001 rows by 2 columns of VARIANTs, at 16 bytes each in a 32-bit build and 24 in a 64-bit
  // one, need at least 12.8 billion bytes, while a 32-bit count ends below 4.3 billion.
  EXPECT_EQ(raised([] { SafeArray::create(VT_VARIANT, {1, 400000001}, {1, 2}); }),
            ErrorKind::OutOfMemory);
  // Here the number of elements is already too large: these bounds span 2 to the power 32
  // elements, one more than 32 bits can hold, so upper - lower + 1 computed in 32 bits would wrap
  // to 0.
  EXPECT_EQ(raised([] { SafeArray::create(VT_VARIANT, {std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()}); }),
            ErrorKind::OutOfMemory);
  // An upper bound below the lower one leaves no rows. That is reported as a bad subscript, not as
  // an empty array or a lack of memory.
  EXPECT_EQ(raised([] { SafeArray::create(VT_VARIANT, {1, 0}, {1, 2}); }),
            ErrorKind::SubscriptOutOfRange);
}

}  // namespace
}  // namespace quorvel::test
