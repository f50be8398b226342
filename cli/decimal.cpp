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

bool scaled(uint64_t mantissa, int power, bool negative, double& value);

// mantissa x 10^power where that is an integer over a power of two: with
// 5^-power dividing the mantissa it is (mantissa / 5^-power) x 2^power, the
// integer rounded as any other and scaled exactly (2^-27 is far from
// subnormal). False otherwise.
[[gnu::noinline]] bool exactly_scaled(uint64_t mantissa, int power, bool negative, double& value) {
  constexpr int largest = 27;  // 5^27 < 2^64 <= 5^28
  if (power >= 0 || power < -largest) return false;
  uint64_t five = 1;
  for (int i = 0; i < -power; ++i) five *= 5;
  if (mantissa % five != 0 || !scaled(mantissa / five, 0, negative, value)) return false;
  value = std::ldexp(value, power);
  return true;
}

// The double nearest mantissa x 10^power, mantissa > 0, into `value`; false
// when that is zero or infinite, or when the truncated power leaves the
// rounding in doubt. (A bool and an out-parameter: a returned optional goes
// through memory in pieces, which costs more than the arithmetic here.)
inline bool scaled(uint64_t mantissa, int power, bool negative, double& value) {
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
  const uint128 below_half = upper & ((uint128{1} << (drop - 1)) - 1);
  // What lies under `upper` may carry into the half: only exact arithmetic
  // can tell then. The value itself is often exact, as 0.5 is.
  if (!exact && below_half == (uint128{1} << (drop - 1)) - 1)
    return exactly_scaled(mantissa, power, negative, value);
  uint64_t significand = static_cast<uint64_t>(upper >> drop);
  const uint64_t half_bit = static_cast<uint64_t>(upper >> (drop - 1)) & 1;
  // Exactly on the half only when nothing was truncated and nothing lies
  // under it; an inexact product lies above the half, as truncation only
  // takes away. Without a branch: its way is a coin toss.
  const uint64_t tie = exact && below_half == 0 && static_cast<uint64_t>(low_product) == 0;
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

// Eight ASCII digits at once (the bytes of a little-endian load).
inline bool are_eight_digits(uint64_t bytes) {
  return ((bytes & 0xF0F0F0F0F0F0F0F0) |
          (((bytes + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) == 0x3333333333333333;
}

inline uint32_t eight_digits_value(uint64_t bytes) {
  bytes -= 0x3030303030303030;
  bytes = bytes * 10 + (bytes >> 8);  // pairs of digits
  constexpr uint64_t mask = 0x000000FF000000FF;
  constexpr uint64_t mul1 = 100 + (1000000ULL << 32);
  constexpr uint64_t mul2 = 1 + (10000ULL << 32);
  return static_cast<uint32_t>(
      (((bytes & mask) * mul1) + (((bytes >> 16) & mask) * mul2)) >> 32);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits read into the mantissa; `count` is -1 past max_digits
// significant ones.
struct DigitRun {
  const char* end;
  uint64_t mantissa;
  int significant;
  int count;
};

// Appends the run of digits at `p` to `mantissa`, eight at a time where it
// can; leading zeros of the number are not significant. Inlined, with the
// state in registers: it runs twice for nearly every number of a file.
[[gnu::always_inline]] inline DigitRun read_digits(const char* p, const char* end, uint64_t mantissa,
                                                   int significant) {
  const char* const start = p;
  if (mantissa == 0)
    while (p != end && *p == '0') ++p;
  uint64_t bytes;
  while (end - p >= 8 && (std::memcpy(&bytes, p, 8), are_eight_digits(bytes))) {
    if ((significant += 8) > max_digits) return {p, 0, 0, -1};
    mantissa = mantissa * 100000000 + eight_digits_value(bytes);
    p += 8;
  }
  for (; p != end && is_digit(*p); ++p) {
    if (++significant > max_digits) return {p, 0, 0, -1};
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  return {p, mantissa, significant, static_cast<int>(p - start)};
}

}  // namespace

const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  DigitRun run = read_digits(p, end, 0, 0);
  if (run.count < 0) return nullptr;
  p = run.end;
  const int whole = run.count;
  int power = 0;
  int fraction = 0;
  if (p != end && (*p == '.' || (decimal_comma && *p == ','))) {
    run = read_digits(p + 1, end, run.mantissa, run.significant);
    if (run.count < 0) return nullptr;
    p = run.end;
    fraction = run.count;
    power = -fraction;
  }
  const uint64_t mantissa = run.mantissa;
  if (whole + fraction == 0) return nullptr;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative_exponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_digit(*p)) return nullptr;
    int exponent = 0;
    for (; p != end && is_digit(*p); ++p) {
      if (exponent > 1000) return nullptr;
      exponent = exponent * 10 + (*p - '0');
    }
    power += negative_exponent ? -exponent : exponent;
  }
  if (mantissa == 0) {
    value = negative ? -0.0 : 0.0;
    return p;
  }
  if (!scaled(mantissa, power, negative, value)) return nullptr;
  return p;
}

std::optional<double> quick_decimal(std::string_view text) {
  const char* const end = text.data() + text.size();
  double value = 0;
  if (quick_number(text.data(), end, false, value) != end) return std::nullopt;
  return value;
}

}  // namespace quorvel::cli
