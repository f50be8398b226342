/*
 * Reads text as a number or a flag without asking for a locale. The other two functions build on
 * whole_number_of: flag_of falls back to it, and reads_by_locale uses it to rule out text already
 * read. Text that does not fit gives an empty result, not an exception.
 */
#include "web/text_rules.h"

#include "worksheet/cell_rules.h"

#include <cstdint>

namespace quorvel::web {
namespace {

// Every whole number of up to 15 digits is a double exactly: no rounding to
// agree on.
constexpr int most_digits = 15;

}  // namespace

std::optional<double> whole_number_of(std::u16string_view text) noexcept {
  text = worksheet::trimmed_text(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // Checked once the sign is cut, so "+" alone fails. Leading zeros count towards the 15, and the
  // limit keeps value from overflowing.
  if (text.empty() || text.size() > most_digits) return std::nullopt;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  const double magnitude = static_cast<double>(value);
  return negative ? -magnitude : magnitude;
}

bool reads_by_locale(std::u16string_view text) noexcept {
  // So "12" gives false here, while "1.5" gives true below for its digits.
  if (whole_number_of(text)) return false;
  const std::u16string_view word = worksheet::trimmed_text(text);
  if (!word.empty() && word.front() == u'&') return true;
  for (const char16_t c : word)
    if (c >= u'0' && c <= u'9') return true;
  return false;
}

std::optional<bool> flag_of(std::u16string_view text) noexcept {
  if (const std::optional<bool> word = worksheet::flag_word(text)) return word;
  if (const std::optional<double> number = whole_number_of(text)) return *number != 0;
  return std::nullopt;
}

}  // namespace quorvel::web
