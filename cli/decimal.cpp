#include "cli/decimal.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace quorvel::cli {
namespace {

constexpr int max_digits = 19;  // 10^19 - 1 < 2^64
constexpr int max_power = 27;   // 5^27 < 2^64: 10^27 is exact in 64 bits of mantissa

template <class Float>
constexpr auto powers_of_ten() {
  struct Table {
    Float value[max_power + 1];
  } table{};
  Float power = 1;
  for (int i = 0; i <= max_power; ++i, power *= 10) table.value[i] = power;
  return table;
}

// The x87 extended format: 64 bits of mantissa, stored first.
constexpr bool extended_long_double = LDBL_MANT_DIG == 64;

// m x 10^power rounded once; nothing when rounding to double could differ
// from rounding the exact value.
std::optional<double> scaled(uint64_t mantissa, int power, bool negative) {
  double value;
  if (mantissa <= (uint64_t{1} << 53) && power >= -22 && power <= 22) {
    // Both operands exact in a double (Clinger's fast path): one rounding.
    static constexpr auto tens = powers_of_ten<double>();
    const double m = static_cast<double>(mantissa);
    value = power < 0 ? m / tens.value[-power] : m * tens.value[power];
  } else if constexpr (extended_long_double) {
    static constexpr auto tens = powers_of_ten<long double>();
    const long double m = static_cast<long double>(mantissa);
    const long double q = power < 0 ? m / tens.value[-power] : m * tens.value[power];
    // The 11 bits below a double's 53 hold exactly one half: the exact value
    // may lie on either side of that tie.
    uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    if ((bits & 0x7FF) == 0x400) return std::nullopt;
    value = static_cast<double>(q);
  } else {
    return std::nullopt;  // without a wider type only exact operands are safe
  }
  return negative ? -value : value;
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
  if (power < -max_power || power > max_power) return nullptr;
  const std::optional<double> scaled_value = scaled(mantissa, power, negative);
  if (!scaled_value) return nullptr;
  value = *scaled_value;
  return p;
}

std::optional<double> quick_decimal(std::string_view text) {
  const char* const end = text.data() + text.size();
  double value = 0;
  if (quick_number(text.data(), end, false, value) != end) return std::nullopt;
  return value;
}

}  // namespace quorvel::cli
