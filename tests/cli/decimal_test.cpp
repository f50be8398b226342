#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "cli/decimal.h"

namespace quorvel::cli {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The quick path's value of `text`, read where the block ends with it (a
// byte at a time) and where more of the block follows (a word at a time):
// both readings give the same answer.
std::optional<double> quick(const std::string& text, bool decimal_comma = false) {
  double at_end = 0;
  const bool read_at_end =
      quick_number(text.data(), text.data() + text.size(), decimal_comma, at_end) == text.data() + text.size();
  const std::string block = text + ";" + std::string(64, '7');
  double inside = 0;
  const bool read_inside =
      quick_number(block.data(), block.data() + block.size(), decimal_comma, inside) == block.data() + text.size();
  EXPECT_EQ(read_at_end, read_inside) << text;
  if (read_at_end && read_inside) {
    EXPECT_TRUE(same_bits(at_end, inside)) << text;
  }
  if (!read_at_end) return std::nullopt;
  return at_end;
}

// Whatever the quick path answers, from_chars answers too, bit for bit and
// without an error (a result out of range is its to report). Returns
// whether the quick path answered.
bool expect_agrees(const std::string& text) {
  const std::optional<double> value = quick(text);
  if (!value) return false;
  double reference = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), reference);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  EXPECT_TRUE(same_bits(*value, reference)) << text << ": " << *value << " against " << reference;
  // A decimal comma reads as the point does.
  std::string with_comma = text;
  std::replace(with_comma.begin(), with_comma.end(), '.', ',');
  const std::optional<double> comma_value = quick(with_comma, true);
  EXPECT_TRUE(comma_value && same_bits(*comma_value, *value)) << with_comma;
  return true;
}

std::string shortest(double value, std::chars_format format) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value, format).ptr);
}

TEST(QuickDecimal, ReadsTheCommonFormsAndLeavesTheRest) {
  EXPECT_TRUE(same_bits(*quick("0.1"), 0.1));
  EXPECT_TRUE(same_bits(*quick("-0"), -0.0));
  EXPECT_TRUE(same_bits(*quick("-.5"), -0.5));
  EXPECT_TRUE(same_bits(*quick("5."), 5.0));
  EXPECT_TRUE(same_bits(*quick("2E-3"), 2e-3));
  EXPECT_TRUE(same_bits(*quick("0e999"), 0.0));
  EXPECT_TRUE(same_bits(*quick("0.30000000000000004"), 0.30000000000000004));
  EXPECT_TRUE(same_bits(*quick("0.000000000000000000000000000001"), 1e-30));  // leading zeros: not significant
  EXPECT_TRUE(same_bits(*quick("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min()));
  EXPECT_TRUE(same_bits(*quick("1.7976931348623157e308"), std::numeric_limits<double>::max()));
  // Not in the form, more than 19 significant digits, or out of range:
  // zero or infinity after rounding.
  for (const char* other : {"", "-", ".", "1e", "1e+", "e5", "1x", "+1", "1,5", "inf", "nan", "1 ",
                            "1/2", "2:30", "0.5\xC2\xA0", "7\x7F",
                            "12345678901234567890", "1e400", "1e309", "1e-400", "1e-343", "2e-324",
                            "2.4703282292062327e-324", "1.7976931348623159e308", "-9e308"})
    EXPECT_FALSE(quick(other)) << other;
}

// Texts where a rounding error shows, all taken by the quick path: ties
// between doubles, the numbers just off them, the edges of the table and of
// the double's range.
TEST(QuickDecimal, AgreesWithFromCharsOnTheHardCases) {
  for (const char* text : {
           // 2^53 + 1 and others halfway between integers that are doubles
           "9007199254740993", "9007199254740995", "18014398509481986", "9.007199254740993e15",
           "0.9007199254740993e16", "9223372036854776832", "9223372036854777856",
           "9223372036854775807", "9223372036854775808", "4503599627370496.5", "4503599627370497.5",
           // just off a tie, in 19 digits
           "9.007199254740993001e15", "9.007199254740992999e15", "1.000000000000000111",
           "1.000000000000000112",
           // the smallest subnormal, the largest subnormal, the smallest normal
           "4.9406564584124654e-324", "2.4703282292062328e-324", "7.4109846876186982e-324",
           "2.2250738585072009e-308", "2.2250738585072011e-308", "2.2250738585072012e-308",
           "2.2250738585072014e-308",
           // the largest finite and the numbers that still round to it
           "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807e308",
           // the table's ends and the last exact power of five
           "9999999999999999999e-342", "1e-323", "1e308", "9999999999999999999e289", "1e55", "1e56",
           "2384185791015625e55", "1844674407370955161e56"})
    EXPECT_TRUE(expect_agrees(text)) << text << " left to from_chars";
}

// Shortest texts of random doubles, which the quick path always takes: over
// the whole range, and over [0, 1) as files of uniform points hold them.
// Then texts of 15 to 19 significant digits at every power of ten.
TEST(QuickDecimal, AgreesWithFromCharsBitForBit) {
  std::mt19937_64 random(20261218);
  int declined = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text =
        i % 2 ? shortest(std::bit_cast<double>(random()), std::chars_format::scientific)
              : shortest(std::uniform_real_distribution<double>(0, 1)(random), std::chars_format::general);
    if (text != "0" && text.find_first_of("in") == std::string::npos) declined += !expect_agrees(text);
    const int digits = 15 + static_cast<int>(random() % 5);
    std::string mantissa = std::to_string(random() % 9 + 1);
    while (static_cast<int>(mantissa.size()) < digits) mantissa += static_cast<char>('0' + random() % 10);
    expect_agrees(mantissa + "e" + std::to_string(static_cast<int>(random() % 660) - 345));
  }
  EXPECT_EQ(declined, 0);
}

// The halfway point between a random double and the next, in 17 to 19
// significant digits (exact where that many hold it), and one unit in the
// last digit either side. The x87 long double holds the halfway point.
TEST(QuickDecimal, AgreesWithFromCharsAroundTies) {
  if constexpr (LDBL_MANT_DIG < 64) GTEST_SKIP() << "no long double to hold the halfway points";
  std::mt19937_64 random(1812);
  for (int i = 0; i < 20000; ++i) {
    const double low = std::abs(std::bit_cast<double>(random()));
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    if (!std::isfinite(high)) continue;
    const long double halfway = (static_cast<long double>(low) + high) / 2;
    for (int digits = 17; digits <= 19; ++digits) {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, halfway);
      const std::string text = buffer;  // d.ddd...e[+-]x
      const size_t e = text.find('e');
      const uint64_t middle = std::stoull(text.substr(0, 1) + text.substr(2, e - 2));
      const int exponent = std::stoi(text.substr(e + 1)) - (digits - 1);
      for (uint64_t m : {middle - 1, middle, middle + 1})
        expect_agrees(std::to_string(m) + "e" + std::to_string(exponent));
    }
  }
}

}  // namespace
}  // namespace quorvel::cli
