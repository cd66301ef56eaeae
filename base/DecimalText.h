#pragma once

// Reading numbers at the start of stored and shipped texts, the way the settings store and the
// profile files expect: leading blanks and one sign allowed, reading stops at the first other
// character, 0 when there is no number. Independent of the process locale.

#include <string_view>

namespace quarn {

// The leading decimal integer, clamped to the int range.
int ReadDecimal(std::string_view text);

// The leading decimal fraction ("29.97", "-.5", "12."), without exponents.
double ReadDecimalFraction(std::string_view text);

}  // namespace quarn
