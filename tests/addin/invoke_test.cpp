// IDispatch::Invoke on the three methods: arguments as scripts, macros and
// Excel pass them, the conversions of order and ratio, the standard dispatch
// errors, and the methods' own errors in the exception record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "tests/worksheet/range_double.h"

namespace quorvel::test {
namespace {

// A diamond around an inner point; its hull, clockwise from the leftmost
// point, is (0,1) (1,2) (2,1) (1,0), and the mean of those vertices is (1,1).
const std::vector<Point> diamond = {{0, 1}, {1, 0}, {2, 1}, {1, 2}, {1, 1}};
const std::vector<Point> diamond_hull = {{0, 1}, {1, 2}, {2, 1}, {1, 0}, {0, 1}};
// The unit square's blended curve with one inserted point per edge.
const std::vector<Point> square_blended_once = {{1.125, 0.5}, {1, 1},    {0.5, 1.125}, {0, 1},      {-0.125, 0.5},
                                                {0, 0},       {0.5, -0.125}, {1, 0}, {1.125, 0.5}};

class InvokeTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    object = create_object<IDispatch>();
    ASSERT_TRUE(object);
  }

  DispatchCall call(DISPID member) { return DispatchCall(object.Get(), member); }

  ComPtr<IDispatch> object;
};

Variant text(const wchar_t* value) { return Variant::from_string(value); }

// --- Arguments as callers hold them -----------------------------------------

TEST_F(InvokeTest, QuorvelOnAnArrayAloneGivesTheClosedHull) {
  DispatchCall c = call(quorvel_id);
  c.arg(points_array(diamond));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), diamond_hull);
}

TEST_F(InvokeTest, QuorvelOnAScriptVariableHoldingTheArray) {
  Variant points = points_array(diamond);
  DispatchCall c = call(quorvel_id);
  c.arg(reference_to(points));
  // What a script's "x = o.Quorvel(a)" asks for.
  ASSERT_EQ(c.run(DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(result_rows(c.result), diamond_hull);
}

TEST_F(InvokeTest, QuorvelOnAMacrosTypedArrayReference) {
  // A macro's "Dim points() As Variant" passed late-bound.
  Variant points = points_array(diamond);
  Variant reference;
  reference.get().vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
  reference.get().pparray = &points.get().parray;
  DispatchCall c = call(quorvel_id);
  c.arg(std::move(reference));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), diamond_hull);
}

TEST_F(InvokeTest, OmittedSelectionReachesQuorvelAsMissingAndComesBackAsTheSelectionTable) {
  Variant points = points_array(diamond);
  Variant selection = missing();
  DispatchCall c = call(quorvel_id);
  c.arg(reference_to(points)).arg(reference_to(selection));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), diamond_hull);
  // Quorvel took the argument as missing and left its selection table in the
  // caller's variable: rows 0..5 by columns 0..1, TRUE in column 1.
  ASSERT_EQ(selection.type(), VT_ARRAY | VT_VARIANT);
  LONG upper = 0;
  SafeArrayGetUBound(selection.get().parray, 1, &upper);
  EXPECT_EQ(upper, 5);
  LONG index[2] = {3, 1};
  Variant flag;
  ASSERT_EQ(SafeArrayGetElement(selection.get().parray, index, flag.out()), S_OK);
  EXPECT_EQ(flag.type(), VT_BOOL);
  EXPECT_EQ(flag.get().boolVal, VARIANT_TRUE);
}

TEST_F(InvokeTest, OmittedMiddleArgumentPassedAsTheMissingValue) {
  // A script's o.Quorvel(a, , 1): the gap arrives as the missing value itself.
  DispatchCall c = call(quorvel_id);
  c.arg(points_array(unit_square())).arg(missing()).arg(Variant::from_int32(1));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result).size(), 9u) << "four edges with one inserted point each, closed";
}

TEST_F(InvokeTest, NamedArgumentsReachTheirParameters) {
  DispatchCall c = call(quorvel_id);
  c.arg(points_array(diamond)).named(3, Variant::from_double(2));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), (std::vector<Point>{{-1, 1}, {1, 3}, {3, 1}, {1, -1}, {-1, 1}}));
}

TEST_F(InvokeTest, ResultMayBeDiscarded) {
  Variant points = points_array(diamond);
  DISPPARAMS params{&points.get(), nullptr, 1, 0};
  EXPECT_EQ(object->Invoke(quorvel_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                           nullptr),
            S_OK);
}

TEST_F(InvokeTest, QuorvelOnARange) {
  auto range = RangeDouble::with_points(diamond);
  Variant argument = range->argument();
  DispatchCall c = call(quorvel_id);
  c.arg(reference_to(argument));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), diamond_hull);
  // Each selected cell read once, nothing kept.
  EXPECT_EQ(range->reads(3, 1), 1);
  EXPECT_EQ(range->live_helpers(), 0);
}

TEST_F(InvokeTest, BlendedOnARangeWithTheOrderFromAScriptVariable) {
  auto range = RangeDouble::with_points(unit_square());
  Variant order = Variant::from_int32(1);
  DispatchCall c = call(blended_id);
  c.arg(range->argument()).arg(reference_to(order));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), square_blended_once);
  EXPECT_EQ(order.type(), VT_I4);
  EXPECT_EQ(order.get().lVal, 2) << "Blended adds 1 to the caller's order";
}

TEST_F(InvokeTest, FailingRangeReadComesBackAsTheHostsError) {
  auto range = RangeDouble::with_points(diamond);
  range->fail_cell(2, 1, static_cast<HRESULT>(0x800A03EC), L"Cell not available");
  DispatchCall c = call(quorvel_id);
  c.arg(range->argument());
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A03EC));
  EXPECT_EQ(c.exception.description(), L"Cell not available");
}

// --- Conversions of order and ratio -----------------------------------------

struct OrderRow {
  const char* name;
  Variant (*variable)();  // what the script's variable holds
  LONG increments_to;     // what it holds after the call, as VT_I4
  size_t rows;            // of the unit square's curve
};

void PrintTo(const OrderRow& row, std::ostream* out) { *out << row.name; }

class ScriptOrderTest : public InvokeTest, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(ScriptOrderTest, VariableIsConvertedInPlaceAndSeesTheIncrement) {
  Variant order = GetParam().variable();
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square())).arg(reference_to(order));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result).size(), GetParam().rows);
  ASSERT_EQ(order.type(), VT_I4);
  EXPECT_EQ(order.get().lVal, GetParam().increments_to);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ScriptOrderTest,
    ::testing::Values(OrderRow{"Long", [] { return Variant::from_int32(1); }, 2, 9},
                      OrderRow{"Integer", [] { return Variant::from_int16(3); }, 4, 17},
                      OrderRow{"Text", [] { return text(L"1"); }, 2, 9},
                      // Rounded to the even neighbour, as the standard conversion does.
                      OrderRow{"HalfUp", [] { return Variant::from_double(2.5); }, 3, 13},
                      OrderRow{"Empty", [] { return Variant(); }, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, OrderByValueIsConvertedForTheCallOnly) {
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square())).arg(Variant::from_int16(1));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), square_blended_once);
}

TEST_F(InvokeTest, OrderAsATypedLongReferenceIsIncrementedInPlace) {
  LONG order = 1;
  Variant reference;
  reference.get().vt = VT_BYREF | VT_I4;
  reference.get().plVal = &order;
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square())).arg(std::move(reference));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(order, 2);
}

TEST_F(InvokeTest, OrderAsAMacrosIntegerReferenceGetsTheIncrementBack) {
  SHORT order = 1;
  Variant reference;
  reference.get().vt = VT_BYREF | VT_I2;
  reference.get().piVal = &order;
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square())).arg(std::move(reference));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_rows(c.result), square_blended_once);
  EXPECT_EQ(order, 2);
}

TEST_F(InvokeTest, RatioFromTextAndFromAScriptVariable) {
  const std::vector<Point> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
  const std::vector<Point> halved = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}};
  DispatchCall by_value = call(distance_id);
  by_value.arg(points_array(square)).arg(text(L"0.5"));
  ASSERT_EQ(by_value.run(), S_OK);
  EXPECT_EQ(result_rows(by_value.result), halved);

  Variant ratio = Variant::from_int32(2);
  DispatchCall by_reference = call(distance_id);
  by_reference.arg(points_array(square)).arg(reference_to(ratio));
  ASSERT_EQ(by_reference.run(), S_OK);
  EXPECT_EQ(result_rows(by_reference.result), (std::vector<Point>{{-1, -1}, {3, -1}, {3, 3}, {-1, 3}, {-1, -1}}));
  EXPECT_EQ(ratio.type(), VT_R8);
  EXPECT_EQ(ratio.get().dblVal, 2.0) << "only read";
}

// --- Standard dispatch errors: the method does not run ----------------------

struct CountRow {
  const char* name;
  DISPID member;
  int arguments;
};

void PrintTo(const CountRow& row, std::ostream* out) { *out << row.name; }

class WrongCountTest : public InvokeTest, public ::testing::WithParamInterface<CountRow> {};

TEST_P(WrongCountTest, FailsWithBadParameterCount) {
  Variant order = Variant::from_int32(1);
  DispatchCall c = call(GetParam().member);
  if (GetParam().arguments > 0) c.arg(points_array(unit_square()));
  for (int i = 1; i < GetParam().arguments; ++i) c.arg(reference_to(order));
  EXPECT_EQ(c.run(), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(c.result.type(), VT_EMPTY);
  EXPECT_EQ(order.get().lVal, 1) << "the method ran";
}

INSTANTIATE_TEST_SUITE_P(Counts, WrongCountTest,
                         ::testing::Values(CountRow{"QuorvelNone", quorvel_id, 0},
                                           CountRow{"QuorvelFive", quorvel_id, 5},
                                           CountRow{"BlendedOne", blended_id, 1},
                                           CountRow{"BlendedThree", blended_id, 3},
                                           CountRow{"DistanceNone", distance_id, 0},
                                           CountRow{"DistanceOne", distance_id, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, RequiredArgumentLeftOutAmongNamedOnesIsNotOptional) {
  DispatchCall c = call(blended_id);
  c.named(1, Variant::from_int32(1));
  EXPECT_EQ(c.run(), DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(InvokeTest, NamedPositionBeyondTheParametersIsNotFound) {
  DispatchCall c = call(quorvel_id);
  c.arg(points_array(diamond)).named(4, Variant::from_int32(1));
  EXPECT_EQ(c.run(), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(c.argument_error, 0u);
}

struct ConversionRow {
  const char* name;
  DISPID member;
  Variant (*argument)();
  HRESULT expected;
};

void PrintTo(const ConversionRow& row, std::ostream* out) { *out << row.name; }

class UnconvertibleTest : public InvokeTest, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(UnconvertibleTest, FailsBeforeTheMethodRunsAndNamesTheArgument) {
  Variant variable = GetParam().argument();
  const VARTYPE before = variable.type();
  DispatchCall c = call(GetParam().member);
  c.arg(points_array(unit_square())).arg(reference_to(variable));
  EXPECT_EQ(c.run(), GetParam().expected);
  EXPECT_EQ(c.argument_error, c.index_of_positional(1));
  EXPECT_EQ(variable.type(), before) << "the caller's variable is left as it was";
  EXPECT_EQ(c.result.type(), VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, UnconvertibleTest,
    ::testing::Values(ConversionRow{"OrderText", blended_id, [] { return text(L"three"); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"OrderTooLarge", blended_id, [] { return Variant::from_double(1e10); },
                                    DISP_E_OVERFLOW},
                      ConversionRow{"OrderNull", blended_id, [] { return Variant::null(); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"OrderMissing", blended_id, [] { return missing(); }, DISP_E_PARAMNOTOPTIONAL},
                      ConversionRow{"RatioText", distance_id, [] { return text(L"half"); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"RatioArray", distance_id, [] { return points_array(diamond); },
                                    DISP_E_TYPEMISMATCH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, UnknownMembersAndInterfacesAreRefused) {
  for (DISPID member : {DISPID(0), DISPID(0x60000000), DISPID(0x60010002), DISPID(0x60030004), DISPID(-1)}) {
    DispatchCall c = call(member);
    c.arg(points_array(diamond));
    EXPECT_EQ(c.run(), DISP_E_MEMBERNOTFOUND) << std::hex << member;
  }
  DISPPARAMS none{};
  EXPECT_EQ(object->Invoke(quorvel_id, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                           nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

// --- The methods' errors in the exception record ------------------------------

struct MethodErrorRow {
  const char* name;
  DISPID member;
  std::vector<Point> points;
  Variant (*second)();  // nullptr: none
  int number;
  const wchar_t* description;
};

void PrintTo(const MethodErrorRow& row, std::ostream* out) { *out << row.name; }

class MethodErrorTest : public InvokeTest, public ::testing::WithParamInterface<MethodErrorRow> {};

TEST_P(MethodErrorTest, ComesBackAsAnExceptionWithTheErrorsNumberAndText) {
  const MethodErrorRow& row = GetParam();
  DispatchCall c = call(row.member);
  c.arg(points_array(row.points));
  if (row.second) c.arg(row.second());
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(c.exception.wCode, 0);
  EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A0000 + row.number));
  EXPECT_EQ(c.exception.description(), row.description);
  EXPECT_EQ(c.exception.source(), L"Quorvel");
  EXPECT_EQ(c.result.type(), VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MethodErrorTest,
    ::testing::Values(
        MethodErrorRow{"BlendedOrderBelowZero", blended_id, unit_square(), [] { return Variant::from_int32(-1); },
                       9, L"Subscript out of range"},
        MethodErrorRow{"BlendedOrderOverflows", blended_id, unit_square(),
                       [] { return Variant::from_int32(2147483647); }, 6, L"Overflow"},
        MethodErrorRow{"DistanceOfOneRow", distance_id, {{1, 2}}, [] { return Variant::from_double(2); }, 11,
                       L"Division by zero"},
        MethodErrorRow{"QuorvelOfTooManyVertices", quorvel_id,
                       [] {
                         // 129 points on a parabola: every one is a hull vertex.
                         std::vector<Point> points;
                         for (int i = 0; i < 129; ++i) points.push_back({double(i), double(i) * i});
                         return points;
                       }(),
                       nullptr, 9, L"Subscript out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, FailedBlendedStillIncrementsTheCallersOrder) {
  Variant order = Variant::from_int32(-1);
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square())).arg(reference_to(order));
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(order.get().lVal, 0);
}

TEST_F(InvokeTest, TextInAPointCellIsATypeMismatch) {
  Variant points = points_array(diamond);
  LONG index[2] = {2, 1};
  Variant cell = text(L"left");
  ASSERT_EQ(SafeArrayPutElement(points.get().parray, index, &cell.get()), S_OK);
  DispatchCall c = call(quorvel_id);
  c.arg(std::move(points));
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A000D));
  EXPECT_EQ(c.exception.description(), L"Type mismatch");
}

}  // namespace
}  // namespace quorvel::test
