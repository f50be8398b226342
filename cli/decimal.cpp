#include "cli/decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace quorvel::cli {
namespace {

constexpr int max_digits = 19;  // 10^19 - 1 < 2^64

// The powers of five, 128 bits each: see powers_of_five.py. Beyond them a
// mantissa below 10^19 gives zero or infinity, which std::from_chars reports.
struct Power128 {
  uint64_t high, low;
};
constexpr int min_power = -342;
constexpr int max_power = 308;
constexpr int exact_powers = 55;  // 5^55 < 2^128: entries 0 to 55 are exact
constexpr Power128 powers_of_five[] = {
#include "cli/powers_of_five.inc"
};
static_assert(std::size(powers_of_five) == max_power - min_power + 1);

// floor(log2 5^q) over the table's range (checked by powers_of_five.py).
constexpr int floor_log2_pow5(int q) { return (q * 152170) >> 16; }

__extension__ using uint128 = unsigned __int128;

bool exactly_scaled(uint64_t mantissa, int power, bool negative, double& value);

// The double nearest mantissa x 10^power, mantissa > 0, into `value`; false
// when that is zero or infinite, or when the truncated power leaves the
// rounding in doubt. (A bool and an out-parameter: a returned optional goes
// through memory in pieces, which costs more than the arithmetic here.)
[[gnu::always_inline]] inline bool scaled(uint64_t mantissa, int power, bool negative, double& value) {
  if (power < min_power || power > max_power) return false;
  // mantissa x 10^power = (mantissa << leading) x five x 2^(power - leading +
  // floor_log2_pow5(power) - 127), with `five` the entry before truncation.
  // `upper` is the product's top 128 bits: the value is upper x 2^unit plus
  // less than 2 x 2^unit, the bits below it and what the truncation lost.
  const int leading = std::countl_zero(mantissa);
  const uint64_t normalized = mantissa << leading;
  const Power128 five = powers_of_five[power - min_power];
  const uint128 low_product = uint128{normalized} * five.low;
  const uint128 upper = uint128{normalized} * five.high + static_cast<uint64_t>(low_product >> 64);
  const bool exact = power >= 0 && power <= exact_powers;
  const int unit = power - leading + floor_log2_pow5(power) - 63;
  const int top = static_cast<int>(upper >> 127);  // the leading bit is bit 126 + top
  const int exponent = 126 + top + unit;          // of the value's leading bit
  if (exponent > 1023) return false;
  // The bits of `upper` below the double's last one: a double has 53
  // significant bits, fewer below 2^-1022 down to its last bit at 2^-1074.
  const int drop = std::max(74 + top, -1074 - unit);
  if (drop > 127) {
    // Below the smallest subnormal, 2^-1074. Its half, 2^-1075, is bit 127
    // here, which no decimal of this table's range equals: above it, the
    // value rounds up; below it, to zero.
    if (drop > 128 || !top) return false;
    value = negative ? -std::numeric_limits<double>::denorm_min() : std::numeric_limits<double>::denorm_min();
    return true;
  }
  // From here on in 64-bit halves: the half is bit drop - 1 >= 73, in the
  // high half, and every bit of the low half lies below it.
  const uint64_t high = static_cast<uint64_t>(upper >> 64);
  const uint64_t low = static_cast<uint64_t>(upper);
  const int shift = drop - 64;
  const uint64_t below_half_mask = (uint64_t{1} << (shift - 1)) - 1;
  const uint64_t below_half = high & below_half_mask;
  // What lies under `upper` may carry into the half: only exact arithmetic
  // can tell then. The value itself is often exact, as 0.5 is.
  if (!exact && low == ~uint64_t{0} && below_half == below_half_mask) [[unlikely]]
    return exactly_scaled(mantissa, power, negative, value);
  uint64_t significand = high >> shift;
  const uint64_t half_bit = (high >> (shift - 1)) & 1;
  // Exactly on the half only when nothing was truncated and nothing lies
  // under it; an inexact product lies above the half, as truncation only
  // takes away. Without a branch: its way is a coin toss.
  const uint64_t tie = exact && below_half == 0 && low == 0 && static_cast<uint64_t>(low_product) == 0;
  significand += half_bit & (~tie | significand);
  // A significand rounded up to the next power of two carries into the
  // exponent field, as the hidden bit of a normal number does.
  const uint64_t biased = exponent >= -1022 ? static_cast<uint64_t>(exponent + 1022) : 0;
  uint64_t bits = (biased << 52) + significand;
  if (bits >= 0x7FF0000000000000) return false;  // rounded up to infinity
  bits |= uint64_t{negative} << 63;
  value = std::bit_cast<double>(bits);
  return true;
}

// mantissa x 10^power where that is an integer over a power of two: with
// 5^-power dividing the mantissa it is (mantissa / 5^-power) x 2^power, the
// integer rounded as any other and scaled exactly (2^-27 is far from
// subnormal). False otherwise. Rare, and kept out of the common path.
[[gnu::noinline]] bool exactly_scaled(uint64_t mantissa, int power, bool negative, double& value) {
  constexpr int largest = 27;  // 5^27 < 2^64 <= 5^28
  if (power >= 0 || power < -largest) return false;
  uint64_t five = 1;
  for (int i = 0; i < -power; ++i) five *= 5;
  if (mantissa % five != 0 || !scaled(mantissa / five, 0, negative, value)) return false;
  value = std::ldexp(value, power);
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

// Appends the run of digits at [p, end) to `mantissa` one digit at a time;
// leading zeros of the number are not significant. Returns the run's end,
// or nullptr past max_digits significant digits.
const char* append_digits(const char* p, const char* end, uint64_t& mantissa, int& significant) {
  if (mantissa == 0)
    while (p != end && *p == '0') ++p;
  for (; p != end && is_digit(*p); ++p) {
    if (++significant > max_digits) return nullptr;
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  return p;
}

// Any number of the form, up to the end of its block.
const char* general_number(const char* p, const char* end, bool decimal_comma, bool negative, double& value) {
  uint64_t mantissa = 0;
  int significant = 0;
  const char* const whole = p;
  if (!(p = append_digits(p, end, mantissa, significant))) return nullptr;
  bool any_digits = p != whole;
  int power = 0;
  if (p != end && (*p == '.' || (decimal_comma && *p == ','))) {
    const char* const fraction = p + 1;
    if (!(p = append_digits(fraction, end, mantissa, significant))) return nullptr;
    power = -static_cast<int>(p - fraction);
    any_digits = any_digits || p != fraction;
  }
  if (!any_digits) return nullptr;
  return finish_number(p, end, mantissa, power, negative, value);
}

}  // namespace

const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Room for both runs of digits at their longest and the mark between:
  // the common case, read a word at a time. Near the end of the block, and
  // for numbers with more digits than a 64-bit mantissa holds (leading
  // zeros included), the digits go one at a time.
  if (end - p >= 2 * 24 + 1) {
    const uint64_t first = load8(p);
    const int whole = leading_digits(first);
    const bool mark = p[whole] == '.' || (decimal_comma && p[whole] == ',');
    if (mark && whole < 8) {
      // The mark in the first word: the digits after it moved down a byte
      // join those before it in one run.
      const uint64_t before_mark = (uint64_t{1} << (8 * whole)) - 1;
      const Run digits = digit_run((first & before_mark) | (load8(p + 1) & ~before_mark), p + 1);
      if (digits.length > 0)
        return finish_number(p + 1 + digits.length, end, digits.value, whole - digits.length, negative, value);
      if (digits.length == 0) return nullptr;
    } else {
      const Run whole_run = digit_run(first, p);
      if (whole_run.length >= 0) {
        const char* q = p + whole_run.length;
        uint64_t mantissa = whole_run.value;
        int digits = whole_run.length;
        int power = 0;
        bool in_form = true;
        if (*q == '.' || (decimal_comma && *q == ',')) {
          const Run fraction = digit_run(load8(q + 1), q + 1);
          in_form = fraction.length >= 0 && (digits += fraction.length) <= max_digits;
          mantissa = mantissa * powers_of_ten[in_form ? fraction.length : 0] + fraction.value;
          power = -fraction.length;
          q += 1 + fraction.length;
        }
        if (in_form) return digits == 0 ? nullptr : finish_number(q, end, mantissa, power, negative, value);
      }
    }
  }
  return general_number(p, end, decimal_comma, negative, value);
}

std::optional<double> quick_decimal(std::string_view text) {
  const char* const end = text.data() + text.size();
  double value = 0;
  if (quick_number(text.data(), end, false, value) != end) return std::nullopt;
  return value;
}

}  // namespace quorvel::cli
