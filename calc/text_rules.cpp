#include "calc/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "worksheet/cell_rules.h"
#include "worksheet/error.h"

namespace quorvel::calc {
namespace {

bool is_digit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// The digits from `at` on; returns how many.
size_t digits_from(std::u16string_view text, size_t at) noexcept {
  size_t n = 0;
  while (at + n < text.size() && is_digit(text[at + n])) ++n;
  return n;
}

// True when `text` is [sign] digits [. digits] [e [sign] digits], with at
// least one digit before the exponent: no infinity, NaN or hexadecimal,
// which a general parser would also take.
bool is_decimal(std::u16string_view text) noexcept {
  size_t at = 0;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
  size_t mantissa = digits_from(text, at);
  at += mantissa;
  if (at < text.size() && text[at] == u'.') {
    ++at;
    const size_t fraction = digits_from(text, at);
    at += fraction;
    mantissa += fraction;
  }
  if (mantissa == 0) return false;
  if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
    ++at;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
    const size_t exponent = digits_from(text, at);
    if (exponent == 0) return false;
    at += exponent;
  }
  return at == text.size();
}

// Whether decimal text of a nonzero number out of the doubles' range is
// large (rather than tiny): the power of ten of its first nonzero digit,
// with the exponent, is positive. The exponent saturates; such a number has
// fewer digits than it would take to bring it back.
bool above_one(std::string_view decimal) noexcept {
  const size_t e = decimal.find_first_of("eE");
  const std::string_view mantissa = decimal.substr(0, e);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  int64_t power = first < point ? static_cast<int64_t>(point - first) - 1 : -static_cast<int64_t>(first - point);
  if (e != std::string_view::npos) {
    std::string_view digits = decimal.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    int64_t exponent = 0;
    for (char c : digits) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t{1} << 40);
    power += negative ? -exponent : exponent;
  }
  return power > 0;
}

double number_of(const worksheet::Cell& cell) {
  if (cell.kind == worksheet::CellKind::Text)
    if (const std::optional<double> number = decimal_number(cell.text)) return *number;
  raise(ErrorKind::TypeMismatch);
}

}  // namespace

std::optional<double> decimal_number(std::u16string_view text) {
  text = worksheet::trimmed_text(text);
  if (!is_decimal(text)) return std::nullopt;
  // from_chars takes no leading '+'; the text is ASCII now.
  if (text.front() == u'+') text.remove_prefix(1);
  const std::string ascii(text.begin(), text.end());
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // Out of range: a magnitude beyond the doubles overflows as Automation's
  // conversion does; one below the least subnormal reads as 0.
  if (error == std::errc::result_out_of_range) {
    if (above_one(ascii)) raise(ErrorKind::Overflow);
    return ascii.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

double TextRules::to_double(const worksheet::Cell& cell) const { return number_of(cell); }

int32_t TextRules::to_int32(const worksheet::Cell& cell) const {
  return worksheet::rounded_to_int32(number_of(cell));
}

bool TextRules::to_flag(const worksheet::Cell& cell) const {
  if (cell.kind == worksheet::CellKind::Text) {
    if (const std::optional<bool> word = worksheet::flag_word(cell.text)) return *word;
  }
  return number_of(cell) != 0;
}

worksheet::Quantity TextRules::quantity(const worksheet::Cell& cell) const {
  return worksheet::Quantity::of(number_of(cell));
}

const TextRules& text_rules() noexcept {
  static const TextRules rules;
  return rules;
}

}  // namespace quorvel::calc
