// The web add-in's rule for text cells. OLE Automation, which the COM add-in
// and the XLL read text with, reads it in the user's locale: "1.5" is one and
// a half in English but fifteen in German, "1,5" the other way round. A
// custom function is told no locale, so on the web text reads as a number
// only where every locale reads it alike: a whole number of at most 15
// digits with an optional sign, spaces and tabs around it allowed ("42",
// " -7 ", as OLE Automation trims both). Any other text is a type mismatch
// whose message asks for a number, never a number read another way. As a flag, text is also TRUE or FALSE in any case.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::web {

// The number the text reads as by the rule above, or nothing.
std::optional<double> whole_number_of(std::u16string_view text) noexcept;

// True when OLE Automation might read the text as a number in some locale
// though the rule above does not: it holds a digit (a decimal, a thousands
// separator, a currency sign or an exponent around digits) or starts with &
// (&H1F, &O17). Where the desktop add-ins drop a failed conversion silently
// (Quorvel's order and ratio), such text fails the call instead, so that the
// web never gives another answer without saying so.
bool reads_by_locale(std::u16string_view text) noexcept;

// The flag the text reads as: TRUE, FALSE, or a whole number (true unless
// 0); nothing otherwise.
std::optional<bool> flag_of(std::u16string_view text) noexcept;

}  // namespace quorvel::web
