// Decimal text to double, correctly rounded, quickly for the numbers CSV
// files hold: at most 19 significant digits and a power of ten within 10^27
// either way, in the form [-]digits[.digits][(e|E)[+|-]digits].
//
// Such a number is m x 10^e with m exact in a 64-bit integer. Where m and
// 10^|e| are exact in a double, one rounded operation gives the nearest
// double (Clinger's fast path). Otherwise, on x86, the
// 64-bit-mantissa long double holds m and 10^|e| exactly, so one rounded
// multiplication or division gives the long double nearest the value, and
// rounding that to double gives the nearest double unless the long double
// lands exactly halfway between two doubles (checked). Anything else is left
// to std::from_chars, which this must agree with bit for bit.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::cli {

// The correctly rounded double of `text`, or nothing when `text` is not in
// the form above or its value needs the general algorithm.
std::optional<double> quick_decimal(std::string_view text);

// The number at the start of [p, end), which ends where the form above does:
// its end, with the value in `value`; nullptr when there is no number in the
// form or its value needs the general algorithm. With `decimal_comma` a
// comma is a decimal mark as the point is.
const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value);

}  // namespace quorvel::cli
