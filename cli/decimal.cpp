#include "cli/decimal.h"

#include <fast_float/fast_float.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace quorvel::cli {
namespace {

constexpr int max_digits = 19;  // 10^19 - 1 < 2^64

// The double nearest mantissa x 10^power, mantissa > 0, into `value`, by
// fast_float's Eisel-Lemire step; false when that leaves the rounding to
// the long way, or when the value rounds to zero or infinity (an error for
// std::from_chars).
[[gnu::always_inline]] inline bool scaled(uint64_t mantissa, int power, bool negative, double& value) {
  using Double = fast_float::binary_format<double>;
  const fast_float::adjusted_mantissa rounded = fast_float::compute_float<Double>(power, mantissa);
  const bool zero = rounded.power2 == 0 && rounded.mantissa == 0;
  if (rounded.power2 < 0 || rounded.power2 == Double::infinite_power() || zero) return false;
  fast_float::to_float(negative, rounded, value);
  return true;
}

// The value of eight digits, the first in the lowest byte (the bytes of a
// little-endian load less '0' each).
inline uint64_t eight_digits_value(uint64_t digits) {
  digits = digits * 10 + (digits >> 8);  // pairs of digits
  constexpr uint64_t mask = 0x000000FF000000FF;
  constexpr uint64_t mul1 = 100 + (1000000ULL << 32);
  constexpr uint64_t mul2 = 1 + (10000ULL << 32);
  return (((digits & mask) * mul1) + (((digits >> 16) & mask) * mul2)) >> 32;
}

// How many of the eight bytes of a little-endian load are ASCII digits
// before the first that is not. Each byte's top bit flags it: below '0' the
// subtraction wraps, above '9' the addition passes 0x80. Borrows and carries
// only start at a byte that is not a digit, so they spoil none before it.
inline int leading_digits(uint64_t bytes) {
  const uint64_t not_digit = ((bytes - 0x3030303030303030) | (bytes + 0x4646464646464646)) & 0x8080808080808080;
  return std::countr_zero(not_digit) >> 3;  // 8 when every byte is a digit
}

// The value of the first `count` (0 to 8) of eight bytes that are digits:
// moved to the top bytes, zeros before them, the bytes past them shifted
// out (in two steps: no shift by 64 when there are none).
inline uint64_t first_digits_value(uint64_t bytes, int count) {
  const int shift = 32 - 4 * count;
  return eight_digits_value(((bytes - 0x3030303030303030) << shift) << shift);
}

constexpr uint64_t powers_of_ten[] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000,
                                      10000000000000000000u};
static_assert(std::size(powers_of_ten) == max_digits + 1);

uint64_t load8(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// A run of digits: its value and length; length -1 past max_digits.
struct Run {
  uint64_t value;
  int length;
};

// The run of digits that starts with the eight bytes `first` and goes on at
// rest + 8 and rest + 16 (24 bytes readable at `rest`), eight at a time:
// each step counts its digits rather than testing them one by one, and a
// number of a file mostly takes the same steps as the one before, so the
// branches are foreseen. Leading zeros count as digits here.
[[gnu::always_inline]] inline Run digit_run(uint64_t first, const char* rest) {
  const int first_count = leading_digits(first);
  if (first_count < 8) return {first_digits_value(first, first_count), first_count};
  const uint64_t second = load8(rest + 8);
  const int second_count = leading_digits(second);
  const uint64_t eight = eight_digits_value(first - 0x3030303030303030);
  if (second_count < 8)
    return {eight * powers_of_ten[second_count] + first_digits_value(second, second_count), 8 + second_count};
  const uint64_t third = load8(rest + 16);
  const int third_count = leading_digits(third);
  if (16 + third_count > max_digits) return {0, -1};
  const uint64_t sixteen = eight * 100000000 + eight_digits_value(second - 0x3030303030303030);
  return {sixteen * powers_of_ten[third_count] + first_digits_value(third, third_count), 16 + third_count};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_mark(char c, bool decimal_comma) { return c == '.' || (decimal_comma && c == ','); }

// Adds the exponent at `p` (after the e) to `power`: its end, or nullptr
// when there are no digits.
const char* read_exponent(const char* p, const char* end, int& power) {
  const bool negative_exponent = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end || !is_digit(*p)) return nullptr;
  int exponent = 0;
  for (; p != end && is_digit(*p); ++p) {
    if (exponent > 1000) return nullptr;
    exponent = exponent * 10 + (*p - '0');
  }
  power += negative_exponent ? -exponent : exponent;
  return p;
}

// The number at `p` (its sign read) once its digits are read: the exponent,
// then the value; the number's end, or nullptr.
[[gnu::always_inline]] inline const char* finish_number(const char* p, const char* end, uint64_t mantissa,
                                                        int power, bool negative, double& value) {
  if (p != end && (*p == 'e' || *p == 'E')) {
    p = read_exponent(p + 1, end, power);
    if (!p) return nullptr;
  }
  if (mantissa == 0) {
    value = negative ? -0.0 : 0.0;
    return p;
  }
  return scaled(mantissa, power, negative, value) ? p : nullptr;
}

}  // namespace

const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Room for both runs of digits at their longest and the mark between,
  // read a word at a time; a number nearer the end of its block is left to
  // read_decimal, as are numbers with more digits than a 64-bit mantissa
  // holds (leading zeros included).
  if (end - p < 2 * 24 + 1) return nullptr;
  const uint64_t first = load8(p);
  const int whole = leading_digits(first);
  if (whole < 8 && is_mark(p[whole], decimal_comma)) {
    // The mark in the first word: the digits after it moved down a byte
    // join those before it in one run.
    const uint64_t before_mark = (uint64_t{1} << (8 * whole)) - 1;
    const Run digits = digit_run((first & before_mark) | (load8(p + 1) & ~before_mark), p + 1);
    if (digits.length <= 0) return nullptr;
    return finish_number(p + 1 + digits.length, end, digits.value, whole - digits.length, negative, value);
  }
  const Run whole_run = digit_run(first, p);
  if (whole_run.length < 0) return nullptr;
  const char* q = p + whole_run.length;
  uint64_t mantissa = whole_run.value;
  int digits = whole_run.length;
  int power = 0;
  if (is_mark(*q, decimal_comma)) {
    const Run fraction = digit_run(load8(q + 1), q + 1);
    if (fraction.length < 0 || (digits += fraction.length) > max_digits) return nullptr;
    mantissa = mantissa * powers_of_ten[fraction.length] + fraction.value;
    power = -fraction.length;
    q += 1 + fraction.length;
  }
  if (digits == 0) return nullptr;
  return finish_number(q, end, mantissa, power, negative, value);
}

}  // namespace quorvel::cli
