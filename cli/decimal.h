// Decimal text to double, correctly rounded, quickly for the numbers CSV
// files hold: at most 19 significant digits, in the form
// [-]digits[.digits][(e|E)[+|-]digits].
//
// Such a number is m x 10^e with m exact in a 64-bit integer, and
// 10^e = 5^e x 2^e. A table holds 5^e for every e that can give a finite,
// non-zero double, each as its leading 128 bits (exact up to 5^55, truncated
// beyond). The 64 x 128-bit product of m and that entry falls short of the
// exact m x 5^e by less than two units of its top 128 bits, so those bits
// round to the nearest double, ties to even, whenever the dropped bits are
// not all ones (a carry could reach the rounding bit: rare, and left to the
// general algorithm). Subnormal results round at 2^-1074 the same way. This
// is the method of Eisel and Lemire ("Number Parsing at a Gigabyte per
// Second"). Results that overflow or round to zero, which std::from_chars
// reports as out of range, are left to it, as is any other text; whatever
// this answers agrees with std::from_chars bit for bit.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::cli {

// The correctly rounded double of `text`, or nothing when `text` is not in
// the form above or its value is left to std::from_chars.
std::optional<double> quick_decimal(std::string_view text);

// The number at the start of [p, end), which ends where the form above does:
// its end, with the value in `value`; nullptr when there is no number in the
// form or its value is left to std::from_chars. With `decimal_comma` a
// comma is a decimal mark as the point is.
const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value);

}  // namespace quorvel::cli
