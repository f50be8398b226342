/*
 * Checks the text written for single doubles and for whole result tables. A list of fixed cases
 * pins the exact spelling, while random bit patterns go through format_double and back through
 * strtod to show that no bit is lost. A small table then pins the separators and the treatment of
 * empty elements.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "cli/number_format.h"

namespace quorvel::cli {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.text; }

class FormatDouble : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDouble, WritesTheShortestTextThatReadsBack) {
  EXPECT_EQ(format_double(GetParam().value), GetParam().text);
}

// The shorter form wins: "1e+05" takes five characters against six for "100000", but "123456"
// stays as it is because "1.23456e+05" is longer.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatDouble,
    testing::Values(FormatCase{0.1, "0.1"}, FormatCase{1e-300, "1e-300"}, FormatCase{0.0, "0"},
                    // the sign of zero is part of the bits
                    FormatCase{-0.0, "-0"}, FormatCase{1.125, "1.125"}, FormatCase{-0.125, "-0.125"},
                    FormatCase{0.1 + 0.2, "0.30000000000000004"},
                    FormatCase{1.0 / 3.0, "0.3333333333333333"}, FormatCase{123456, "123456"},
                    // scientific wherever it is shorter
                    FormatCase{100000, "1e+05"}, FormatCase{0.0001, "1e-04"},
                    FormatCase{DBL_MAX, "1.7976931348623157e+308"},
                    FormatCase{-DBL_MIN, "-2.2250738585072014e-308"},
                    FormatCase{std::numeric_limits<double>::denorm_min(), "5e-324"}));

TEST(FormatDouble, RoundTripsArbitraryBitPatterns) {
  // The fixed seed gives the same patterns in every run, so a failure can be repeated.
  std::mt19937_64 bits(12345);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t pattern = bits();
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = format_double(value);
    const double back = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(FormatRows, WritesOneLinePerRowAndEmptyElementsAsEmptyFields) {
  // Three rows, counted from 1. Row 2 is never set and becomes a lone comma; row 3 has only its
  // second column, hence ",7".
  worksheet::ResultTable table(3);
  table.set(1, 1, worksheet::Quantity::of(0.5));
  table.set(1, 2, worksheet::Quantity::of(-2.0));
  table.set(3, 2, worksheet::Quantity::of(7.0));
  EXPECT_EQ(format_rows(table), "0.5,-2\n,\n,7\n");
}

}  // namespace
}  // namespace quorvel::cli
