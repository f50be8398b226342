// IDispatch::Invoke on the three methods: arguments as scripts, macros and
// Excel pass them, the conversions of order and ratio, the standard dispatch
// errors, and the methods' own errors in the exception record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fakes.h"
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

  DispatchCall call(DISPID member) { return DispatchCall(object.get(), member); }

  ComRef<IDispatch> object;
};

// --- Arguments as callers hold them -----------------------------------------

// How a caller may hold the table: the call must see the same points.
struct TableFormRow {
  const char* name;
  // Passes `points` as the caller holds them; `held` keeps what the argument
  // refers to alive for the call.
  Variant (*argument)(Variant& points, Variant& held);
  WORD flags;
};

void PrintTo(const TableFormRow& row, std::ostream* out) { *out << row.name; }

class TableFormTest : public InvokeTest, public ::testing::WithParamInterface<TableFormRow> {};

TEST_P(TableFormTest, QuorvelGivesTheClosedHull) {
  Variant points = points_array(diamond, VT_VARIANT);
  Variant held;
  DispatchCall c = call(quorvel_id);
  c.arg(GetParam().argument(points, held));
  ASSERT_EQ(c.run(GetParam().flags), S_OK);
  EXPECT_TRUE(same_bits(diamond_hull, result_doubles(c.result.get())));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TableFormTest,
    ::testing::Values(
        TableFormRow{"ArrayByValue", [](Variant& points, Variant&) { return std::move(points); }, DISPATCH_METHOD},
        // What a script's "x = o.Quorvel(a)" asks for.
        TableFormRow{"ScriptVariable", [](Variant& points, Variant&) { return reference_to(points); },
                     DISPATCH_METHOD | DISPATCH_PROPERTYGET},
        // A macro's "Dim points() As Variant" passed late-bound.
        TableFormRow{"MacrosTypedArrayReference",
                     [](Variant& points, Variant&) {
                       Variant reference;
                       reference.get().vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
                       reference.get().pparray = &points.get().parray;
                       return reference;
                     },
                     DISPATCH_METHOD},
        // A variable that refers to another one, as a script passes a
        // parameter of its own on.
        TableFormRow{"ReferenceToAReference",
                     [](Variant& points, Variant& held) {
                       held = reference_to(points);
                       return reference_to(held);
                     },
                     DISPATCH_METHOD}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, OmittedSelectionReachesQuorvelAsMissingAndComesBackAsTheSelectionTable) {
  Variant points = points_array(diamond, VT_VARIANT);
  Variant selection = Variant::missing();
  DispatchCall c = call(quorvel_id);
  c.arg(reference_to(points)).arg(reference_to(selection));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_TRUE(same_bits(diamond_hull, result_doubles(c.result.get())));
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
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(Variant::missing()).arg(Variant::from_int32(1));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_doubles(c.result.get()).size(), 9u) << "four edges with one inserted point each, closed";
}

TEST_F(InvokeTest, NamedArgumentsReachTheirParameters) {
  DispatchCall c = call(quorvel_id);
  c.arg(points_array(diamond, VT_VARIANT)).named(3, Variant::from_double(2));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_TRUE(same_bits({{-1, 1}, {1, 3}, {3, 1}, {1, -1}, {-1, 1}}, result_doubles(c.result.get())));
}

TEST_F(InvokeTest, ResultMayBeDiscarded) {
  Variant points = points_array(diamond, VT_VARIANT);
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
  EXPECT_TRUE(same_bits(diamond_hull, result_doubles(c.result.get())));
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
  EXPECT_TRUE(same_bits(square_blended_once, result_doubles(c.result.get())));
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

// The places a caller may hold order or ratio in.
struct Caller {
  Variant variable;  // a script's variable
  Variant inner;     // what a variable refers to in turn
  SHORT integer = 0;
  LONG long_number = 0;
  double real = 0;
  DECIMAL decimal{};
  Variant text;       // a text a typed reference points into
  // An object whose value is 1: a one-cell Range.
  automation::ComRef<RangeDouble> range = RangeDouble::with_points({{1, 0}});
  IDispatch* object = range.get();
};

template <class Value>
Variant typed_reference(VARTYPE type, Value* storage) {
  Variant reference;
  reference.get().vt = VT_BYREF | type;
  reference.get().byref = storage;
  return reference;
}

Variant decimal_of(LONG value) {
  Variant number;
  EXPECT_EQ(VarDecFromI4(value, &number.get().decVal), S_OK);
  number.get().vt = VT_DECIMAL;
  return number;
}

// What the caller holds afterwards, shown as its type and its text.
std::string shown(const VARIANT& value) {
  Variant text;
  const HRESULT hr = VariantChangeType(text.out(), const_cast<VARIANT*>(&value), 0, VT_BSTR);
  std::string shown = std::to_string(value.vt) + ":";
  if (SUCCEEDED(hr)) {
    for (const wchar_t* c = text.get().bstrVal; *c; ++c) shown += static_cast<char>(*c);
  }
  return shown;
}

struct OrderFormRow {
  const char* name;
  Variant (*argument)(Caller&);  // sets the caller's value 1 up and passes it
  Variant (*held)(Caller&);      // the caller's value after the call
  Variant (*expected)();         // ... which must be this, type and value
};

void PrintTo(const OrderFormRow& row, std::ostream* out) { *out << row.name; }

class OrderFormTest : public InvokeTest, public ::testing::WithParamInterface<OrderFormRow> {};

TEST_P(OrderFormTest, BlendedRunsWithOrderOneAndTheCallerSeesTheIncrementInItsOwnType) {
  Caller caller;
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(GetParam().argument(caller));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_TRUE(same_bits(square_blended_once, result_doubles(c.result.get())));
  EXPECT_EQ(shown(GetParam().held(caller).get()), shown(GetParam().expected().get()));
}

Variant variable_of(Caller& c) { return Variant::copy_of(c.variable.get()); }

Variant held_decimal(Caller& c) {
  Variant held;
  held.get().decVal = c.decimal;
  held.get().vt = VT_DECIMAL;
  return held;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OrderFormTest,
    ::testing::Values(
        OrderFormRow{"VariableLong",
                     [](Caller& c) { return c.variable = Variant::from_int32(1), reference_to(c.variable); },
                     variable_of, [] { return Variant::from_int32(2); }},
        OrderFormRow{"VariableInteger",
                     [](Caller& c) { return c.variable = Variant::from_int16(1), reference_to(c.variable); },
                     variable_of, [] { return Variant::from_int16(2); }},
        OrderFormRow{"VariableText",
                     [](Caller& c) { return c.variable = from_string(L"1"), reference_to(c.variable); }, variable_of,
                     [] { return from_string(L"2"); }},
        // Rounded to the nearest integer, as the standard conversion does;
        // the variable then holds the incremented order.
        OrderFormRow{"VariableDoubleRounded",
                     [](Caller& c) { return c.variable = Variant::from_double(1.4), reference_to(c.variable); },
                     variable_of, [] { return Variant::from_double(2); }},
        OrderFormRow{"VariableDecimal",
                     [](Caller& c) { return c.variable = decimal_of(1), reference_to(c.variable); }, variable_of,
                     [] { return decimal_of(2); }},
        OrderFormRow{"TypedLong", [](Caller& c) { return c.long_number = 1, typed_reference(VT_I4, &c.long_number); },
                     [](Caller& c) { return Variant::from_int32(c.long_number); },
                     [] { return Variant::from_int32(2); }},
        // A macro's Integer variable passed late-bound.
        OrderFormRow{"TypedInteger", [](Caller& c) { return c.integer = 1, typed_reference(VT_I2, &c.integer); },
                     [](Caller& c) { return Variant::from_int16(c.integer); }, [] { return Variant::from_int16(2); }},
        OrderFormRow{"TypedDouble", [](Caller& c) { return c.real = 1, typed_reference(VT_R8, &c.real); },
                     [](Caller& c) { return Variant::from_double(c.real); }, [] { return Variant::from_double(2); }},
        OrderFormRow{"TypedDecimal",
                     [](Caller& c) {
                       VarDecFromI4(1, &c.decimal);
                       return typed_reference(VT_DECIMAL, &c.decimal);
                     },
                     held_decimal,
                     [] { return decimal_of(2); }},
        OrderFormRow{"TypedText",
                     [](Caller& c) { return c.text = from_string(L"1"), typed_reference(VT_BSTR, &V_BSTR(&c.text.get())); },
                     [](Caller& c) { return from_string(V_BSTR(&c.text.get())); }, [] { return from_string(L"2"); }},
        // A variable that holds a macro's typed reference: the Integer it
        // refers to is incremented, and the variable still refers to it.
        OrderFormRow{"VariableReferringToAnInteger",
                     [](Caller& c) {
                       c.integer = 1;
                       c.variable = typed_reference(VT_I2, &c.integer);
                       return reference_to(c.variable);
                     },
                     [](Caller& c) {
                       EXPECT_EQ(c.variable.type(), VT_BYREF | VT_I2);
                       EXPECT_EQ(c.variable.get().piVal, &c.integer);
                       return Variant::from_int16(c.integer);
                     },
                     [] { return Variant::from_int16(2); }},
        // An object stands for its value and stays the caller's object.
        OrderFormRow{"TypedObject", [](Caller& c) { return typed_reference(VT_DISPATCH, &c.object); },
                     [](Caller& c) {
                       EXPECT_EQ(c.object, c.range.get());
                       return from_dispatch(c.object);
                     },
                     [] { return from_dispatch(RangeDouble::with_points({{1, 0}}).get()); }},
        OrderFormRow{"VariableObject",
                     [](Caller& c) { return c.variable = from_dispatch(c.object), reference_to(c.variable); },
                     [](Caller& c) {
                       EXPECT_EQ(c.variable.type(), VT_DISPATCH);
                       return Variant::copy_of(c.variable.get());
                     },
                     [] { return from_dispatch(RangeDouble::with_points({{1, 0}}).get()); }},
        // By value the caller has no variable to see the increment in.
        OrderFormRow{"IntegerByValue", [](Caller&) { return Variant::from_int16(1); },
                     [](Caller&) { return Variant(); }, [] { return Variant(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, OrderThatNoLongerFitsTheVariablesTypeComesBackAsALong) {
  Variant order;  // Empty: 0, and 1 afterwards
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(reference_to(order));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_EQ(result_doubles(c.result.get()).size(), 5u);
  EXPECT_EQ(shown(order.get()), shown(Variant::from_int32(1).get()));
  // A byte of 255 cannot hold 256.
  Variant byte;
  byte.get().vt = VT_UI1;
  byte.get().bVal = 255;
  DispatchCall big = call(blended_id);
  big.arg(points_array(unit_square(), VT_VARIANT)).arg(reference_to(byte));
  ASSERT_EQ(big.run(), S_OK);
  EXPECT_EQ(shown(byte.get()), shown(Variant::from_int32(256).get()));
}

// ratio is only read: the caller's value comes back exactly as it was,
// whatever form it is held in, and converts by the standard rules.
struct RatioFormRow {
  const char* name;
  Variant (*argument)(Caller&);  // sets the caller's value (2, or 0 for Empty) and passes it
  Variant (*held)(Caller&);
};

void PrintTo(const RatioFormRow& row, std::ostream* out) { *out << row.name; }

class RatioFormTest : public InvokeTest, public ::testing::WithParamInterface<RatioFormRow> {};

TEST_P(RatioFormTest, DistanceScalesAndLeavesTheCallersValueAlone) {
  Caller caller;
  Variant argument = GetParam().argument(caller);
  const Variant before = GetParam().held(caller);
  DispatchCall c = call(distance_id);
  const std::vector<Point> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
  c.arg(points_array(square, VT_VARIANT)).arg(std::move(argument));
  ASSERT_EQ(c.run(), S_OK);
  EXPECT_TRUE(same_bits({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}, {-1, -1}}, result_doubles(c.result.get())));
  const Variant after = GetParam().held(caller);
  EXPECT_EQ(after.type(), before.type());
  EXPECT_EQ(shown(after.get()), shown(before.get()));
  if (after.type() != VT_BSTR) EXPECT_EQ(std::memcmp(&after.get(), &before.get(), sizeof(VARIANT)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, RatioFormTest,
    ::testing::Values(
        RatioFormRow{"VariableLong",
                     [](Caller& c) { return c.variable = Variant::from_int32(2), reference_to(c.variable); },
                     variable_of},
        RatioFormRow{"VariableText",
                     [](Caller& c) { return c.variable = from_string(L"2"), reference_to(c.variable); }, variable_of},
        RatioFormRow{"VariableDate",
                     [](Caller& c) { return c.variable = from_date(2), reference_to(c.variable); },
                     variable_of},
        RatioFormRow{"VariableDecimal",
                     [](Caller& c) { return c.variable = decimal_of(2), reference_to(c.variable); }, variable_of},
        RatioFormRow{"TypedDouble", [](Caller& c) { return c.real = 2, typed_reference(VT_R8, &c.real); },
                     [](Caller& c) { return Variant::from_double(c.real); }},
        RatioFormRow{"TypedDecimal",
                     [](Caller& c) {
                       VarDecFromI4(2, &c.decimal);
                       return typed_reference(VT_DECIMAL, &c.decimal);
                     },
                     held_decimal},
        RatioFormRow{"TextByValue", [](Caller&) { return from_string(L"2"); }, [](Caller&) { return Variant(); }}),
    [](const auto& info) { return std::string(info.param.name); });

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
  if (GetParam().arguments > 0) c.arg(points_array(unit_square(), VT_VARIANT));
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
  c.arg(points_array(diamond, VT_VARIANT)).named(4, Variant::from_int32(1));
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
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(reference_to(variable));
  EXPECT_EQ(c.run(), GetParam().expected);
  EXPECT_EQ(c.argument_error, c.index_of_positional(1));
  EXPECT_EQ(variable.type(), before) << "the caller's variable is left as it was";
  EXPECT_EQ(c.result.type(), VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, UnconvertibleTest,
    ::testing::Values(ConversionRow{"OrderText", blended_id, [] { return from_string(L"three"); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"OrderTooLarge", blended_id, [] { return Variant::from_double(1e10); },
                                    DISP_E_OVERFLOW},
                      ConversionRow{"OrderNull", blended_id, [] { return null_value(); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"OrderMissing", blended_id, [] { return Variant::missing(); }, DISP_E_PARAMNOTOPTIONAL},
                      ConversionRow{"RatioText", distance_id, [] { return from_string(L"half"); }, DISP_E_TYPEMISMATCH},
                      ConversionRow{"RatioArray", distance_id, [] { return points_array(diamond, VT_VARIANT); },
                                    DISP_E_TYPEMISMATCH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvokeTest, UnknownMembersAndInterfacesAreRefused) {
  for (DISPID member : {DISPID(0), DISPID(0x60000000), DISPID(0x60010002), DISPID(0x60030004), DISPID(-1)}) {
    DispatchCall c = call(member);
    c.arg(points_array(diamond, VT_VARIANT));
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
  c.arg(points_array(row.points, VT_VARIANT));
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

// Rows counted by the upper bound: a selection table too large to make.
// Its failure, met on the thread that makes the table beside the reading,
// comes back as any error does.
TEST_F(InvokeTest, SelectionTableTooLargeToMakeIsOutOfMemory) {
  DispatchCall c = call(quorvel_id);
  c.arg(Variant::owning_array(automation::SafeArray::create(VT_VARIANT, {300000000, 300000001}, {1, 2}).release(),
                              VT_VARIANT));
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A0000 + 7));
  EXPECT_EQ(c.exception.description(), L"Out of memory");
}

// Calls that must fail fail before they ask for memory they could never
// use, and keep none: a point table sized by an array's upper bound when
// its row 1 cannot be read, and the weights of a curve whose result cannot
// be made.
TEST_F(InvokeTest, CallsThatMustFailKeepNoMemory) {
  const auto unreadable_rows = [&] {
    DispatchCall c = call(quorvel_id);
    c.arg(Variant::owning_array(automation::SafeArray::create(VT_VARIANT, {2147483645, 2147483646}, {1, 2}).release(),
                                VT_VARIANT));
    EXPECT_EQ(c.run(), DISP_E_EXCEPTION);
  };
  const auto curve_beyond_reach = [&] {
    DispatchCall c = call(blended_id);
    c.arg(points_array({{1, 2}, {1, 2}}, VT_VARIANT)).arg(Variant::from_int32((1 << 30) - 1));
    EXPECT_EQ(c.run(), DISP_E_EXCEPTION);
    EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A0000 + 7));
  };
  for (const auto& failing : {std::function<void()>(unreadable_rows), std::function<void()>(curve_beyond_reach)}) {
    for (int i = 0; i < 5; ++i) failing();
    const size_t committed = committed_private_bytes(), in_use = address_space_in_use();
    for (int i = 0; i < 100; ++i) failing();
    // A heap that fails a huge request may keep the address space it
    // reserved for it (Wine's does: 34 GB a call).
    EXPECT_LE(committed_private_bytes(), committed + (1 << 20)) << "committed: " << committed;
    EXPECT_LE(address_space_in_use(), in_use + (16 << 20)) << "address space in use: " << in_use;
  }
}

// Invoke hands the method's result to the caller as the method made it: a
// result with room for one copy only comes back whole. A 32-bit host has
// ~100 MB left; the curve needs ~63 MB and its weights ~16 MB.
TEST_F(InvokeTest, AResultThatFitsOnceComesBack) {
  if (sizeof(void*) == 8) GTEST_SKIP() << "a 64-bit process has the room";
  constexpr int32_t order = 491519;  // four vertices: 4 x 491520 + 1 rows of two VARIANTs
  const AddressSpaceLeft left(100 << 20);
  for (const DISPID member : {blended_id, quorvel_id}) {
    DispatchCall c = call(member);
    c.arg(points_array(unit_square(), VT_VARIANT));
    if (member == quorvel_id) c.arg(Variant::missing());
    c.arg(Variant::from_int32(order));
    ASSERT_EQ(c.run(), S_OK) << std::hex << member;
    ASSERT_EQ(c.result.type(), VT_ARRAY | VT_VARIANT) << std::hex << member;
    LONG rows = 0;
    SafeArrayGetUBound(V_ARRAY(&c.result.get()), 1, &rows);
    EXPECT_EQ(rows, 4 * (order + 1) + 1);
  }
}

// The selection table made for a missing selection is in the caller's
// variable before any cell's object is asked for its value, however many
// rows there are (from 65,536 rows it is made beside the reading).
TEST_F(InvokeTest, ACellObjectSeesTheSelectionTableInTheCallersVariable) {
  for (const int32_t rows : {300, 65536, 100000}) {
    std::vector<Point> points;
    uint32_t state = 12345;
    for (int32_t i = 0; i < rows; ++i) {
      state = state * 1664525u + 1013904223u;
      points.push_back({static_cast<double>(state >> 20), static_cast<double>((state >> 8) & 0xFFF)});
    }
    Variant table = points_array(points, VT_VARIANT);
    Variant callers_variable = Variant::missing();
    VARTYPE seen = VT_EMPTY;
    ScriptedObject cell([&](DISPPARAMS*, VARIANT* value) {
      seen = callers_variable.type();
      V_VT(value) = VT_R8;
      V_R8(value) = 100;
      return S_OK;
    });
    Variant object = from_dispatch(&cell);
    LONG index[2] = {rows / 2, 1};
    ASSERT_EQ(SafeArrayPutElement(V_ARRAY(&table.get()), index, &object.get()), S_OK);
    DispatchCall c = call(quorvel_id);
    c.arg(std::move(table)).arg(reference_to(callers_variable));
    ASSERT_EQ(c.run(), S_OK) << rows;
    EXPECT_EQ(seen, VT_ARRAY | VT_VARIANT) << rows << " rows";
  }
}

TEST_F(InvokeTest, FailedBlendedStillIncrementsTheCallersOrder) {
  Variant order = Variant::from_int32(-1);
  DispatchCall c = call(blended_id);
  c.arg(points_array(unit_square(), VT_VARIANT)).arg(reference_to(order));
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(order.get().lVal, 0);
}

TEST_F(InvokeTest, TextInAPointCellIsATypeMismatch) {
  Variant points = points_array(diamond, VT_VARIANT);
  LONG index[2] = {2, 1};
  Variant cell = from_string(L"left");
  ASSERT_EQ(SafeArrayPutElement(points.get().parray, index, &cell.get()), S_OK);
  DispatchCall c = call(quorvel_id);
  c.arg(std::move(points));
  ASSERT_EQ(c.run(), DISP_E_EXCEPTION);
  EXPECT_EQ(c.exception.scode, static_cast<SCODE>(0x800A000D));
  EXPECT_EQ(c.exception.description(), L"Type mismatch");
}

}  // namespace
}  // namespace quorvel::test
