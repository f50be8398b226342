// The core's rules for each kind of cell, the rounding of an integer
// argument, the arithmetic of Quantities and the conversion of the options.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "tests/common/same_bits.h"
#include "tests/worksheet/core/cells.h"
#include "worksheet/cell.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"
#include "worksheet/outline.h"

namespace quorvel::worksheet {
namespace {

using test::same_bits;
using test::stand_in_rules;

// A conversion's outcome: its value, or the kind of error it raised.
template <class T>
using Outcome = std::variant<T, ErrorKind>;

// Runs a conversion and turns a raised Error into a value, so that one expectation can cover both
// success and failure. Only Error is caught; another exception passes through to the test. T has
// to be named at the call, since it cannot be deduced from a lambda.
template <class T>
Outcome<T> outcome(const std::function<T()>& conversion) {
  try {
    return conversion();
  } catch (const Error& e) {
    return e.kind();
  }
}

constexpr ErrorKind mismatch = ErrorKind::TypeMismatch;

// Equal kinds of error, or doubles of the same bits.
testing::AssertionResult same_outcome(const Outcome<double>& actual, const Outcome<double>& expected) {
  // The alternatives must match before either is read: std::get on the one not held throws.
  if (actual.index() != expected.index()) return testing::AssertionFailure() << "one failed, one did not";
  if (actual.index() == 1) {
    if (std::get<1>(actual) == std::get<1>(expected)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "another error";
  }
  // Plain == would fail NaN against NaN and let -0.0 pass for 0.0, and the table has rows for
  // both.
  if (same_bits(std::get<0>(actual), std::get<0>(expected))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::get<0>(actual) << " for " << std::get<0>(expected);
}

// One cell with what each of the four conversions must give for it, a value or the kind of error.
struct KindCase {
  const char* name;
  Cell cell;
  Outcome<double> as_double;
  Outcome<int32_t> as_int32;
  Outcome<bool> as_flag;
  Outcome<double> as_quantity;  // the value a Number or Empty quantity holds
};

class CellKinds : public testing::TestWithParam<KindCase> {};

TEST_P(CellKinds, ConvertByTheCoresRulesOrTheFrontEnds) {
  const KindCase& c = GetParam();
  EXPECT_TRUE(same_outcome(outcome<double>([&] { return to_double(c.cell, stand_in_rules()); }), c.as_double));
  // The variant's own == is enough for integers and flags: it compares which alternative is held,
  // then the value.
  EXPECT_EQ(outcome<int32_t>([&] { return to_int32(c.cell, stand_in_rules()); }), c.as_int32);
  EXPECT_EQ(outcome<bool>([&] { return to_flag(c.cell, stand_in_rules()); }), c.as_flag);
  const Outcome<double> q = outcome<double>([&] {
    // A cell that does not convert raises here, so the two expectations below run only for cells
    // that give a quantity.
    const Quantity value = quantity(c.cell, stand_in_rules());
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which this lambda
    // cannot do.
    EXPECT_TRUE(value.kind == Quantity::Kind::Number || value.kind == Quantity::Kind::Empty);
    // An empty cell gives the value 0.0 just as a zero does; only the kind tells them apart.
    EXPECT_EQ(value.empty(), c.cell.kind == CellKind::Empty);
    return value.value;
  });
  EXPECT_TRUE(same_outcome(q, c.as_quantity));
}

const KindCase kind_cases[] = {
    {"number", Cell::of(2.5), 2.5, 2, true, 2.5},
    {"zero", Cell::of(0), 0.0, 0, false, 0.0},
    {"negative_zero", Cell::of(-0.0), -0.0, 0, false, -0.0},
    {"nan_is_a_true_flag", Cell::of(std::nan("")), std::nan(""), ErrorKind::Overflow, true, std::nan("")},
    {"true", Cell::boolean(true), -1.0, -1, true, -1.0},
    {"false", Cell::boolean(false), 0.0, 0, false, 0.0},
    {"empty", Cell::empty(), 0.0, 0, false, 0.0},
    {"error_value", Cell::error(2042), mismatch, mismatch, mismatch, mismatch},
    {"omitted", Cell::missing(), mismatch, mismatch, mismatch, mismatch},
    {"number_text", Cell::text_of(u"3.5"), 3.5, 4, true, 3.5},
    {"flag_text", Cell::text_of(u"yes"), mismatch, mismatch, true, mismatch},
    {"other_text", Cell::text_of(u"x"), mismatch, mismatch, mismatch, mismatch},
    {"host_value", Cell::of_host(nullptr), mismatch, mismatch, mismatch, mismatch},
};

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Core, CellKinds, testing::ValuesIn(kind_cases),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Halves go to the even neighbour; whatever rounds outside 32 bits, NaN and
// the infinities overflow.
TEST(RoundedToInt32, HalvesToEvenAndOverflowsOutside32Bits) {
  // The limits differ because of the tie rule: 2147483647.5 goes to the even 2147483648, one too
  // large, while -2147483648.5 goes to the even -2147483648, which still fits. -2147483648.51 is
  // past the tie and rounds to -2147483649.
  const struct {
    double value;
    std::optional<int32_t> expected;  // none: overflow
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {0.5, 0},
      {-0.5, 0},
      {-0.6, -1},
      {-1.5, -2},
      {1e-300, 0},
      {2147483647.49, 2147483647},
      {2147483647.5, std::nullopt},
      {-2147483648.5, std::numeric_limits<int32_t>::min()},
      {-2147483648.51, std::nullopt},
      {std::nan(""), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) {
    const Outcome<int32_t> actual = outcome<int32_t>([&] { return rounded_to_int32(c.value); });
    if (c.expected) {
      EXPECT_EQ(actual, Outcome<int32_t>(*c.expected)) << c.value;
    } else {
      EXPECT_EQ(actual, Outcome<int32_t>(ErrorKind::Overflow)) << c.value;
    }
  }
}

TEST(QuantityArithmetic, NullSpreadsDatesStayDatesEmptyCountsAsZero) {
  EXPECT_EQ(product(Quantity::null(), 2).kind, Quantity::Kind::Null);
  EXPECT_EQ(sum(Quantity::of(1), Quantity::null()).kind, Quantity::Kind::Null);
  // The sum is 102.5, exact in binary, so the bits can be compared. One date among the operands is
  // enough to make the result a date.
  const Quantity later = sum(Quantity::date(100.5), Quantity::of(2));
  EXPECT_EQ(later.kind, Quantity::Kind::Date);
  EXPECT_TRUE(same_bits(later.value, 102.5));
  // Unlike a sum, a scaled date is a plain number.
  EXPECT_EQ(product(Quantity::date(100.5), 2).kind, Quantity::Kind::Number);
  // An empty element counts as +0: -0 + empty is +0, empty x -2 is -0.
  EXPECT_TRUE(same_bits(sum(Quantity{}, Quantity::of(-0.0)).value, 0.0));
  EXPECT_TRUE(same_bits(product(Quantity{}, -2).value, -0.0));
  // A null passes through arithmetic without an error and raises only when a double is asked of
  // it.
  EXPECT_EQ(outcome<double>([] { return to_double(Quantity::null()); }), Outcome<double>(ErrorKind::InvalidUseOfNull));
}

// Only an omitted ratio means no scaling; an order or ratio that does not
// convert is 0.
TEST(Options, FailingConversionsLeaveZero) {
  const struct {
    const char* name;
    Cell order, ratio;
    int32_t expected_order;
    // None for no scaling, which differs from a ratio of 0.0.
    std::optional<double> expected_ratio;
  } cases[] = {
      {"both_omitted", Cell::missing(), Cell::missing(), 0, std::nullopt},
      {"order_rounds_to_even", Cell::of(2.5), Cell::missing(), 2, std::nullopt},
      {"order_true_is_minus_one", Cell::boolean(true), Cell::missing(), -1, std::nullopt},
      {"order_text_that_is_no_number", Cell::text_of(u"x"), Cell::of(1.5), 0, 1.5},
      {"order_overflows", Cell::of(1e10), Cell::missing(), 0, std::nullopt},
      {"ratio_error_value", Cell::missing(), Cell::error(2015), 0, 0.0},
      {"ratio_empty", Cell::of(1), Cell::empty(), 1, 0.0},
      {"ratio_text", Cell::missing(), Cell::text_of(u"0.25"), 0, 0.25},
  };
  for (const auto& c : cases) {
    // Called without the outcome wrapper: a failed conversion must show up as 0, and an Error that
    // got out would fail the test. For example, 1e10 does not fit 32 bits, so the order is 0.
    const Options options = options_of(c.order, c.ratio, stand_in_rules());
    EXPECT_EQ(options.order, c.expected_order) << c.name;
    // An empty optional never equals 0.0, so this tells an omitted ratio from one that failed to
    // convert.
    EXPECT_EQ(options.ratio, c.expected_ratio) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::worksheet
