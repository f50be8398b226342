// The web's rule for text, natively: whole numbers of up to 15 digits read
// as numbers, every other text as none; TRUE and FALSE as flags.
#include "web/text_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/common/same_bits.h"

namespace quorvel::web {
namespace {

// An empty number means the text must not read as a number.
struct TextCase {
  const char16_t* text;
  std::optional<double> number;
};

class WholeNumber : public testing::TestWithParam<TextCase> {};

TEST_P(WholeNumber, ReadsAsExpected) {
  const std::optional<double> number = whole_number_of(GetParam().text);
  // Both must agree on having a value before either is dereferenced. Bits are compared because
  // -0.0 == 0.0 would hide a lost sign in the "-0" case.
  ASSERT_EQ(number.has_value(), GetParam().number.has_value());
  if (number) {
    EXPECT_TRUE(test::same_bits(*number, *GetParam().number)) << *number;
  }
}

// Fifteen nines are the largest accepted value here, and one more digit gives none. Blanks and
// tabs around the number are ignored, but a space inside it, as in "1 000", is not. U+0661 is a
// digit outside ASCII and does not count.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumber,
    testing::Values(TextCase{u"42", 42}, TextCase{u" -7 ", -7}, TextCase{u"+3", 3}, TextCase{u"007", 7},
                    TextCase{u"-0", -0.0}, TextCase{u"999999999999999", 999999999999999.0},
                    TextCase{u"1000000000000000", std::nullopt}, TextCase{u"1.5", std::nullopt},
                    TextCase{u"1,5", std::nullopt}, TextCase{u"1e3", std::nullopt}, TextCase{u"1 000", std::nullopt},
                    TextCase{u"", std::nullopt}, TextCase{u"  ", std::nullopt}, TextCase{u"-", std::nullopt},
                    TextCase{u"$5", std::nullopt}, TextCase{u"5%", std::nullopt}, TextCase{u"\u0661", std::nullopt},
                    TextCase{u"\t5\t", 5}, TextCase{u"TRUE", std::nullopt}));

// "12" is false although it has digits, being a plain whole number. " &HFF" has no decimal digit,
// so its prefix alone makes it true.
TEST(ReadsByLocale, TextWithDigitsOrAnOleRadixPrefix) {
  EXPECT_TRUE(reads_by_locale(u"1.5"));
  EXPECT_TRUE(reads_by_locale(u"1,5"));
  EXPECT_TRUE(reads_by_locale(u"$3"));
  EXPECT_TRUE(reads_by_locale(u" &HFF"));
  EXPECT_FALSE(reads_by_locale(u"12"));
  EXPECT_FALSE(reads_by_locale(u"two"));
  EXPECT_FALSE(reads_by_locale(u""));
}

// Any nonzero whole number is true, as -2 shows, while "0.0" is no whole number and gives none. An
// empty result equals neither true nor false, so these comparisons also prove that a value is
// there.
TEST(Flag, TakesTheWordsInAnyCaseAndWholeNumbers) {
  EXPECT_EQ(flag_of(u"TRUE"), true);
  EXPECT_EQ(flag_of(u" false "), false);
  EXPECT_EQ(flag_of(u"True"), true);
  EXPECT_EQ(flag_of(u"0"), false);
  EXPECT_EQ(flag_of(u"-2"), true);
  EXPECT_EQ(flag_of(u"yes"), std::nullopt);
  EXPECT_EQ(flag_of(u"0.0"), std::nullopt);
  EXPECT_EQ(flag_of(u""), std::nullopt);
}

}  // namespace
}  // namespace quorvel::web
