/*
 * Turns cells into doubles, 32-bit integers, flags or Quantities, and does the arithmetic that
 * carries null and dates through a calculation. The four conversions share one shape: a switch on
 * the cell's kind settles numbers, booleans and empty cells on the spot and throws for errors,
 * missing arguments and arrays. Text and host values leave the switch and go to the HostRules the
 * caller passed in. The text helpers at the end serve such rules.
 */
#include "worksheet/cell_rules.h"

#include <cmath>

#include "worksheet/error.h"

namespace quorvel::worksheet {
namespace {

// An error value, an omitted argument and several cells convert to nothing.
[[noreturn]] void refuse_an_error_value() { raise(ErrorKind::TypeMismatch); }

double boolean_number(bool flag) { return flag ? -1.0 : 0.0; }

class NoHostRules final : public HostRules {
 public:
  // raise() does not return, so these overrides need no value to give back.
  double to_double(const Cell&) const override { raise(ErrorKind::TypeMismatch); }
  int32_t to_int32(const Cell&) const override { raise(ErrorKind::TypeMismatch); }
  bool to_flag(const Cell&) const override { raise(ErrorKind::TypeMismatch); }
  Quantity quantity(const Cell&) const override { raise(ErrorKind::TypeMismatch); }
};

}  // namespace

int32_t rounded_to_int32(double value) {
  // Written out rather than left to nearbyint(): the host may have changed
  // the rounding mode. Comparisons with NaN are false, so NaN overflows.
  if (!(value >= -2147483648.5 && value < 2147483647.5)) raise(ErrorKind::Overflow);
  // Starting from the floor keeps the fraction in [0, 1) for negative values too: -2.5 gives whole
  // -3 and fraction 0.5, and the odd -3 then moves up to -2.
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact: both lie within 2^31
  // fmod keeps the sign, giving -1 for an odd negative number, hence the test against 0 and not 1.
  // 2.5 stays 2, while 3.5 becomes 4.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1.0;
  // The cast stays in range: -2147483648.5 has an odd floor and rounds up to -2147483648, while
  // 2147483647.5, which would round to 2147483648, was refused above.
  return static_cast<int32_t>(whole);
}

double to_double(const Cell& cell, const HostRules& rules) {
  switch (cell.kind) {
    case CellKind::Number: return cell.number;
    case CellKind::Boolean: return boolean_number(cell.flag);
    case CellKind::Empty: return 0.0;
    case CellKind::Error:
    case CellKind::Missing:
    // The call never returns, so these kinds cannot fall through to the host's rules.
    case CellKind::Array: refuse_an_error_value();
    case CellKind::Text:
    case CellKind::Host: break;
  }
  return rules.to_double(cell);
}

int32_t to_int32(const Cell& cell, const HostRules& rules) {
  switch (cell.kind) {
    case CellKind::Number: return rounded_to_int32(cell.number);
    case CellKind::Boolean: return cell.flag ? -1 : 0;
    case CellKind::Empty: return 0;
    case CellKind::Error:
    case CellKind::Missing:
    case CellKind::Array: refuse_an_error_value();
    case CellKind::Text:
    case CellKind::Host: break;
  }
  return rules.to_int32(cell);
}

bool to_flag(const Cell& cell, const HostRules& rules) {
  switch (cell.kind) {
    // Fractions such as 0.1 count as true, and so does NaN, which compares unequal to 0.
    case CellKind::Number: return cell.number != 0;
    case CellKind::Boolean: return cell.flag;
    case CellKind::Empty: return false;
    case CellKind::Error:
    case CellKind::Missing:
    case CellKind::Array: refuse_an_error_value();
    case CellKind::Text:
    case CellKind::Host: break;
  }
  return rules.to_flag(cell);
}

Quantity quantity(const Cell& cell, const HostRules& rules) {
  switch (cell.kind) {
    case CellKind::Number: return Quantity::of(cell.number);
    case CellKind::Boolean: return Quantity::of(boolean_number(cell.flag));
    case CellKind::Empty: return {};
    case CellKind::Error:
    case CellKind::Missing:
    case CellKind::Array: refuse_an_error_value();
    case CellKind::Text:
    case CellKind::Host: break;
  }
  return rules.quantity(cell);
}

Quantity product(Quantity value, double factor) {
  if (value.kind == Quantity::Kind::Null) return value;
  // The product of a date and a number is a number of days.
  return Quantity::of(value.value * factor);
}

Quantity sum(Quantity left, Quantity right) {
  if (left.kind == Quantity::Kind::Null || right.kind == Quantity::Kind::Null) return Quantity::null();
  const double total = left.value + right.value;
  // One date is enough, and two dates also add up to a date.
  const bool date = left.kind == Quantity::Kind::Date || right.kind == Quantity::Kind::Date;
  return date ? Quantity::date(total) : Quantity::of(total);
}

double to_double(Quantity value) {
  if (value.kind == Quantity::Kind::Null) raise(ErrorKind::InvalidUseOfNull);
  return value.value;
}

const HostRules& no_host_rules() noexcept {
  static const NoHostRules rules;
  return rules;
}

std::u16string_view trimmed_text(std::u16string_view text) noexcept {
  // The result is a view into the caller's characters and must not outlive them. Text made up only
  // of blanks ends as an empty view.
  const auto space = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<bool> flag_word(std::u16string_view text) noexcept {
  text = trimmed_text(text);
  // Equal lengths are checked first, so the index stays inside both views. Only a to z are folded,
  // which keeps the match independent of the locale.
  const auto is = [&](std::u16string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i] >= u'a' && text[i] <= u'z' ? static_cast<char16_t>(text[i] - u'a' + u'A') : text[i];
      if (c != upper[i]) return false;
    }
    return true;
  };
  if (is(u"TRUE")) return true;
  if (is(u"FALSE")) return false;
  return std::nullopt;
}

}  // namespace quorvel::worksheet
