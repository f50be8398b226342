// The Calc extension's reading of text cells (calc/text_rules.h): decimal
// text and nothing else, correctly rounded; the words of a flag.
#include "calc/text_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "tests/common/same_bits.h"
#include "worksheet/cell_rules.h"
#include "worksheet/error.h"

namespace quorvel {
namespace {

using worksheet::Cell;

// A cell text with the double it must read as; nullopt marks text that must give an empty result,
// not an exception.
struct Decimal {
  std::u16string_view text;
  std::optional<double> number;
};

class DecimalText : public testing::TestWithParam<Decimal> {};

TEST_P(DecimalText, ReadsAsItsNumberOrNothing) {
  const std::optional<double> read = calc::decimal_number(GetParam().text);
  // Stops the test on a mismatch, so `number` is dereferenced below only when it holds a value.
  ASSERT_EQ(read.has_value(), GetParam().number.has_value());
  if (read) {
    // Compared by bits because 0.0 == -0.0 would hide a lost sign in "-0" or "-1e-400".
    EXPECT_TRUE(test::same_bits(*read, *GetParam().number)) << *read;
  }
}

// Too small is no error: 1e-400 lies far below half the smallest subnormal and reads as a zero
// that keeps its sign. U+0665 is a digit five outside ASCII and must not count as a digit.
INSTANTIATE_TEST_SUITE_P(
    Calc, DecimalText,
    testing::Values(Decimal{u"5", 5.0}, Decimal{u"  -2.5e1 ", -25.0}, Decimal{u"+3E0", 3.0}, Decimal{u".5", 0.5},
                    Decimal{u"5.", 5.0}, Decimal{u"-0", -0.0}, Decimal{u"0.1", 0.1},
                    Decimal{u"4.9406564584124654e-324", 4.9406564584124654e-324},
                    Decimal{u"1e-400", 0.0}, Decimal{u"-1e-400", -0.0},
                    Decimal{u"2.2250738585072011e-308", 2.2250738585072011e-308}, Decimal{u"", std::nullopt},
                    Decimal{u" ", std::nullopt}, Decimal{u".", std::nullopt}, Decimal{u"e5", std::nullopt},
                    Decimal{u"1e", std::nullopt}, Decimal{u"1e+", std::nullopt}, Decimal{u"--1", std::nullopt},
                    Decimal{u"1 2", std::nullopt}, Decimal{u"inf", std::nullopt}, Decimal{u"nan", std::nullopt},
                    Decimal{u"0x10", std::nullopt}, Decimal{u"1,5", std::nullopt}, Decimal{u"\u0665", std::nullopt},
                    Decimal{u"true", std::nullopt}));

TEST(CalcTextRules, ANumberBeyondTheDoublesOverflows) {
  try {
    calc::decimal_number(u"1e400");
    FAIL() << "no overflow";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
  }
  // Exponents near 1e14 do not fit in 32 bits, and one that wrapped could pass for a small one.
  // Upwards the result must be an error, downwards zero.
  EXPECT_THROW(calc::decimal_number(u"-123456e99999999999999"), Error);
  EXPECT_EQ(calc::decimal_number(u"0.000001e-99999999999999"), 0.0);
}

TEST(CalcTextRules, FlagsTakeTheWordsInAnyCaseAndNumbers) {
  const calc::TextRules& rules = calc::text_rules();
  EXPECT_TRUE(worksheet::to_flag(Cell::text_of(u" True "), rules));
  EXPECT_FALSE(worksheet::to_flag(Cell::text_of(u"FALSE"), rules));
  // Text that is no flag word is read as a number, nonzero being true; "yes" is neither and
  // throws.
  EXPECT_TRUE(worksheet::to_flag(Cell::text_of(u"2"), rules));
  EXPECT_FALSE(worksheet::to_flag(Cell::text_of(u"0"), rules));
  EXPECT_THROW(worksheet::to_flag(Cell::text_of(u"yes"), rules), Error);
}

TEST(CalcTextRules, OrdersRoundHalfToEvenAndOtherTextFails) {
  const calc::TextRules& rules = calc::text_rules();
  // Both are ties: half to even gives 2 and 4, where half up would give 3 and 4.
  EXPECT_EQ(worksheet::to_int32(Cell::text_of(u"2.5"), rules), 2);
  EXPECT_EQ(worksheet::to_int32(Cell::text_of(u"3.5"), rules), 4);
  // This is 2^32, whose low 32 bits are zero: plain truncation would give 0 instead of the error.
  EXPECT_THROW(worksheet::to_int32(Cell::text_of(u"4294967296"), rules), Error);
  EXPECT_THROW(worksheet::to_double(Cell::text_of(u"true"), rules), Error);
  EXPECT_EQ(worksheet::quantity(Cell::text_of(u"1.5"), rules).value, 1.5);
}

}  // namespace
}  // namespace quorvel
