// The rules by which a cell, or an argument given as one, becomes a double,
// a 32-bit integer, a flag or an operand of arithmetic.
//
// Numbers, booleans, empty cells and error values follow the core's rules,
// the same for every front-end: a boolean is -1 or 0 as a number, an empty
// cell is 0 or false, an error value (or an omitted argument, or several
// cells where one is wanted) is a type mismatch. Text and host values are the front-end's (cell.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "worksheet/cell.h"

namespace quorvel::worksheet {

double to_double(const Cell& cell, const HostRules& rules);
// Rounds to the nearest integer, halves to the even neighbour; a value
// outside the 32-bit range, or NaN, is an overflow.
int32_t to_int32(const Cell& cell, const HostRules& rules);
// Null counts as false.
bool to_flag(const Cell& cell, const HostRules& rules);
Quantity quantity(const Cell& cell, const HostRules& rules);

// A number rounded as to_int32() rounds it.
int32_t rounded_to_int32(double value);

// The arithmetic of the curve and the scaling, each operation one rounded
// double operation: empty counts as 0, null makes the result null, a sum
// with a date is a date.
Quantity product(Quantity value, double factor);
Quantity sum(Quantity left, Quantity right);
// The double a quantity holds; null fails with the invalid-use-of-null
// error.
double to_double(Quantity value);

// Rules for a front-end whose cells hold no text and no host values (the
// tool's doubles, a polygon the core made): any such cell is a type
// mismatch.
const HostRules& no_host_rules() noexcept;

// The text without the spaces and tabs around it, as every front-end's
// rule for text reads it.
std::u16string_view trimmed_text(std::u16string_view text) noexcept;

// The words TRUE and FALSE, in any case, with spaces or tabs around them:
// text that every front-end's rule reads as a flag, whatever else it reads.
std::optional<bool> flag_word(std::u16string_view text) noexcept;

}  // namespace quorvel::worksheet
