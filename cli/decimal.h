// The quick path for the numbers CSV files mostly hold: at most 19 digits,
// leading zeros included, in the form [-]digits[.digits][(e|E)[+|-]digits],
// with room after them in the block.
//
// read_decimal (points_input.h) reads every number, with fast_float, which
// takes the digits before the decimal mark a byte at a time and parses the
// whole text before it rounds. Here the digits go eight bytes at a time,
// each step counting the digits it holds, so the numbers of one file take
// the same branches, and the mantissa and power of ten go straight to
// fast_float's rounding step (fast_float::compute_float, the method of
// Eisel and Lemire). On a file of uniform points that reads the numbers
// about a sixth faster than fast_float's whole reader, a tenth of the
// tool's time on the file. What the step leaves in doubt, results that
// round to zero or infinity (errors for std::from_chars) and every other
// text are left to read_decimal; whatever this answers agrees with it bit
// for bit.
#pragma once

namespace quorvel::cli {

// The number at the start of [p, end), which ends where the form above does:
// its end, with the value in `value`; nullptr when the number is not in the
// form, when fewer than 49 bytes follow its sign, or when its value is left
// to read_decimal. With `decimal_comma` a comma is a decimal mark as the point
// is.
const char* quick_number(const char* p, const char* end, bool decimal_comma, double& value);

}  // namespace quorvel::cli
