#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "cli/decimal.h"

namespace quorvel::cli {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double reference(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Whatever the quick path answers, from_chars answers too, bit for bit.
void expect_agrees(const std::string& text) {
  if (const std::optional<double> quick = quick_decimal(text)) {
    EXPECT_TRUE(same_bits(*quick, reference(text))) << text << ": " << *quick;
  }
}

TEST(QuickDecimal, ReadsTheCommonFormsAndLeavesTheRest) {
  EXPECT_TRUE(same_bits(*quick_decimal("0.1"), 0.1));
  EXPECT_TRUE(same_bits(*quick_decimal("-0"), -0.0));
  EXPECT_TRUE(same_bits(*quick_decimal("-.5"), -0.5));
  EXPECT_TRUE(same_bits(*quick_decimal("5."), 5.0));
  EXPECT_TRUE(same_bits(*quick_decimal("2E-3"), 2e-3));
  EXPECT_TRUE(same_bits(*quick_decimal("0e999"), 0.0));
  EXPECT_TRUE(same_bits(*quick_decimal("0.30000000000000004"), 0.30000000000000004));
  for (const char* other : {"", "-", ".", "1e", "1e+", "e5", "1x", "+1", "1,5", "inf", "nan", "1e400",
                            "4.9e-324", "12345678901234567890", "1 "})
    EXPECT_FALSE(quick_decimal(other)) << other;
}

// Shortest texts of random doubles, and texts of 15 to 19 significant digits
// at every power the quick path takes, ties between doubles included.
TEST(QuickDecimal, AgreesWithFromCharsBitForBit) {
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 200000; ++i) {
    const double value = std::uniform_real_distribution<double>(0, 1)(random) *
                         std::pow(10.0, static_cast<int>(random() % 40) - 20);
    char text[32];
    expect_agrees(std::string(text, std::to_chars(text, text + sizeof text, value).ptr));
    const int digits = 15 + static_cast<int>(random() % 5);
    std::string mantissa = std::to_string(random() % 9 + 1);
    while (static_cast<int>(mantissa.size()) < digits) mantissa += static_cast<char>('0' + random() % 10);
    expect_agrees(mantissa + "e" + std::to_string(static_cast<int>(random() % 55) - 27 - digits + 1));
  }
  // 2^53 + 1 and its neighbours lie halfway between two doubles.
  for (const char* tie : {"9007199254740993", "9007199254740995", "18014398509481986",
                          "9.007199254740993e15", "0.9007199254740993e16"})
    expect_agrees(tie);
}

}  // namespace
}  // namespace quorvel::cli
