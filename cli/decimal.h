// Decimal text to double, correctly rounded, quickly for the numbers CSV
// files hold: at most 19 significant digits, in the form
// [-]digits[.digits][(e|E)[+|-]digits].
//
// Such a number is m x 10^e with m exact in a 64-bit integer, and
// 10^e = 5^e x 2^e. A table holds 5^e for every e that can give a finite,
// non-zero double, each as its leading 128 bits (exact up to 5^55, truncated
// beyond). The product of m (shifted to fill 64 bits) and that entry falls
// short of the exact value by less than two units of its top 128 bits, so
// those bits round to the nearest double, ties to even, unless all the bits
// below the rounding bit are ones: then a carry could reach it. That case is
// rare; it is worked out exactly where the value is an integer over a power
// of two (as 0.5 is) and otherwise left to std::from_chars. Subnormal
// results round at 2^-1074 the same way. This is the method of Eisel and
// Lemire ("Number Parsing at a Gigabyte per Second"). Results that overflow
// or round to zero, which std::from_chars reports as out of range, are left
// to it, as is any other text; whatever this answers agrees with
// std::from_chars bit for bit.
//
// The digits are read eight bytes at a time where the block holds enough
// bytes after the number, each step counting the digits it holds, so the
// numbers of one file take the same branches; elsewhere one at a time.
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
