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
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "cli/decimal.h"
#include "cli/points_input.h"
#include "tests/common/same_bits.h"

namespace quorvel::cli {
namespace {

using Kind = NumberReading::Kind;

using test::same_bits;

// A reading of the number at the start of a text and how many bytes it took.
struct Read {
  NumberReading reading;
  size_t length;
};

// read_decimal on `text` where the block ends with it and where more of the
// block follows: both readings give the same answer and stop at the same byte.
Read read(const std::string& text, bool decimal_comma = false) {
  NumberReading at_end{};
  const char* const stop = read_decimal(text.data(), text.data() + text.size(), decimal_comma, at_end);
  const std::string block = text + ";" + std::string(64, '7');
  NumberReading inside{};
  const char* const inside_stop = read_decimal(block.data(), block.data() + block.size(), decimal_comma, inside);
  const Read answer{at_end, static_cast<size_t>(stop - text.data())};
  EXPECT_EQ(answer.length, static_cast<size_t>(inside_stop - block.data())) << text;
  EXPECT_EQ(at_end.kind, inside.kind) << text;
  EXPECT_TRUE(same_bits(at_end.value, inside.value)) << text;
  return answer;
}

void expect_same(const Read& a, const Read& b, const std::string& text) {
  EXPECT_EQ(a.length, b.length) << text;
  EXPECT_EQ(a.reading.kind, b.reading.kind) << text;
  EXPECT_TRUE(same_bits(a.reading.value, b.reading.value)) << text << ": " << a.reading.value << " against "
                                                           << b.reading.value;
}

// What std::from_chars makes of `text`, in the reader's terms.
Read from_chars_read(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const size_t length = static_cast<size_t>(end - text.data());
  if (error == std::errc::invalid_argument) return {{Kind::NotANumber, 0.0}, length};
  if (error == std::errc::result_out_of_range) return {{Kind::OutOfRange, 0.0}, length};
  if (!std::isfinite(value)) return {{Kind::NotFinite, 0.0}, length};
  return {{Kind::Number, value}, length};
}

// The quick path's reading of `text`, where more of the block follows, as
// rows are read; nothing when it leaves the text to read_decimal.
std::optional<Read> quick(const std::string& text, bool decimal_comma = false) {
  const std::string block = text + ";" + std::string(64, '7');
  double value = 0;
  const char* const stop = quick_number(block.data(), block.data() + block.size(), decimal_comma, value);
  if (!stop) return std::nullopt;
  return Read{{Kind::Number, value}, static_cast<size_t>(stop - block.data())};
}

// Both readers read `text` as std::from_chars does. read_decimal: the same
// end, the same error, the same bits; the quick path the same where it
// answers. With a decimal comma both read the text the same, and so with its
// points written as commas. Returns whether the quick path read the whole
// text.
bool expect_agrees(const std::string& text) {
  const Read reference = from_chars_read(text);
  const Read answer = read(text);
  expect_same(answer, reference, text);
  const std::optional<Read> quick_answer = quick(text);
  if (quick_answer) expect_same(*quick_answer, reference, text + " on the quick path");
  if (text.find(',') == std::string::npos) {
    std::string with_comma = text;
    std::replace(with_comma.begin(), with_comma.end(), '.', ',');
    for (const std::string& variant : {text, with_comma}) {
      expect_same(read(variant, true), answer, variant + " with a decimal comma");
      const std::optional<Read> comma_answer = quick(variant, true);
      EXPECT_EQ(comma_answer.has_value(), quick_answer.has_value()) << variant;
      if (comma_answer && quick_answer) expect_same(*comma_answer, *quick_answer, variant + " on the quick path");
    }
  }
  return quick_answer && quick_answer->length == text.size();
}

std::string shortest(double value, std::chars_format format) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value, format).ptr);
}

// The common forms, which the quick path takes.
TEST(ReadDecimal, ReadsTheCommonForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0.1", 0.1},
               {"-0", -0.0},
               {"-.5", -0.5},
               {"5.", 5.0},
               {"2E-3", 2e-3},
               {"0e999", 0.0},
               {"0.30000000000000004", 0.30000000000000004},
               {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
               {"1.7976931348623157e308", std::numeric_limits<double>::max()}};
  for (const auto& c : cases) {
    EXPECT_TRUE(expect_agrees(c.text)) << c.text << " left to read_decimal";
    EXPECT_TRUE(same_bits(read(c.text).reading.value, c.value)) << c.text;
  }
}

// Texts that are no number or whose number stops before their end, numbers
// of more than 19 digits (leading zeros included), results out of range
// (zero or infinity after rounding) and texts that are not finite: read as
// from_chars reads them, and left by the quick path.
TEST(ReadDecimal, ReadsTheRestAsFromCharsDoes) {
  const struct {
    const char* text;
    Kind kind;
    const char* number;  // as much of the text as from_chars reads
  } cases[] = {{"", Kind::NotANumber, ""},
               {"-", Kind::NotANumber, ""},
               {".", Kind::NotANumber, ""},
               {"e5", Kind::NotANumber, ""},
               {"+1", Kind::NotANumber, ""},
               {"0x10", Kind::Number, "0"},
               {"1e", Kind::Number, "1"},
               {"1e+", Kind::Number, "1"},
               {"1x", Kind::Number, "1"},
               {"1,5", Kind::Number, "1"},
               {"1 ", Kind::Number, "1"},
               {"1/2", Kind::Number, "1"},
               {"2:30", Kind::Number, "2"},
               {"0.5\xC2\xA0", Kind::Number, "0.5"},
               {"7\x7F", Kind::Number, "7"},
               {"12345678901234567890", Kind::Number, "12345678901234567890"},
               {"0.000000000000000000000000000001", Kind::Number, "0.000000000000000000000000000001"},
               // just above and below a tie
               {"9007199254740993.0000000000000000000001", Kind::Number, "9007199254740993.0000000000000000000001"},
               {"9007199254740992.9999999999999999999999", Kind::Number, "9007199254740992.9999999999999999999999"},
               {"inf", Kind::NotFinite, "inf"},
               {"-Infinity", Kind::NotFinite, "-Infinity"},
               {"nan", Kind::NotFinite, "nan"},
               {"NaN(1)", Kind::NotFinite, "NaN(1)"},
               {"1e400", Kind::OutOfRange, "1e400"},
               {"1e309", Kind::OutOfRange, "1e309"},
               {"1e-400", Kind::OutOfRange, "1e-400"},
               {"1e-343", Kind::OutOfRange, "1e-343"},
               {"2e-324", Kind::OutOfRange, "2e-324"},
               {"2.4703282292062327e-324", Kind::OutOfRange, "2.4703282292062327e-324"},
               {"-0.0000000000000000000000000000000000000001e-300", Kind::OutOfRange,
                "-0.0000000000000000000000000000000000000001e-300"},
               {"1.7976931348623159e308", Kind::OutOfRange, "1.7976931348623159e308"},
               {"-9e308", Kind::OutOfRange, "-9e308"},
               {"1e99999999999999999999", Kind::OutOfRange, "1e99999999999999999999"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(expect_agrees(c.text)) << c.text << " taken whole by the quick path";
    const Read answer = read(c.text);
    EXPECT_EQ(answer.reading.kind, c.kind) << c.text;
    EXPECT_EQ(answer.length, std::strlen(c.number)) << c.text;
  }
}

// Texts where a rounding error shows, all taken by the quick path: ties
// between doubles, the numbers just off them, the edges of the double's
// range, of a 19-digit mantissa's and of the exact powers of ten.
TEST(ReadDecimal, AgreesWithFromCharsOnTheHardCases) {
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
           // the ends of a 19-digit mantissa's range and the last exact powers
           "9999999999999999999e-342", "1e-323", "1e308", "9999999999999999999e289", "1e22", "1e23",
           "1e55", "1e56", "2384185791015625e55", "1844674407370955161e56"})
    EXPECT_TRUE(expect_agrees(text)) << text << " left to read_decimal";
}

// Shortest texts of random doubles, which the quick path takes when they
// have at most 19 digits: over the whole range, and over [0, 1) as files of
// uniform points hold them (a few with leading zeros beyond that).
// Then texts of 15 to 19 significant digits at every power of ten, some
// beyond the range.
TEST(ReadDecimal, AgreesWithFromCharsBitForBit) {
  std::mt19937_64 random(20261218);
  int declined = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text =
        i % 2 ? shortest(std::bit_cast<double>(random()), std::chars_format::scientific)
              : shortest(std::uniform_real_distribution<double>(0, 1)(random), std::chars_format::general);
    const bool taken = expect_agrees(text);
    const auto text_digits = std::count_if(text.begin(), text.begin() + std::min(text.find('e'), text.size()),
                                      [](char c) { return c >= '0' && c <= '9'; });
    if (text.find_first_of("in") == std::string::npos && text_digits <= 19) declined += !taken;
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
TEST(ReadDecimal, AgreesWithFromCharsAroundTies) {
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
