// How the extension reads text cells, the one kind of cell whose meaning the
// core leaves to its front-end (worksheet/cell.h). Calc passes text as it
// stands, whatever the document's locale, so the extension reads it as the
// COM add-in's Automation rules read text in an English locale: a decimal
// number (surrounding spaces, an optional sign, digits with an optional
// point, an optional exponent) is that number, correctly rounded; as a flag
// also the words true and false in any case. Anything else is a type
// mismatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "worksheet/cell.h"

namespace quorvel::calc {

// The number decimal text reads as; nothing for any other text.
std::optional<double> decimal_number(std::u16string_view text);

class TextRules final : public worksheet::HostRules {
 public:
  double to_double(const worksheet::Cell& cell) const override;
  int32_t to_int32(const worksheet::Cell& cell) const override;
  bool to_flag(const worksheet::Cell& cell) const override;
  worksheet::Quantity quantity(const worksheet::Cell& cell) const override;
};

const TextRules& text_rules() noexcept;

}  // namespace quorvel::calc
