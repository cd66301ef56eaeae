/*
 * Trims by narrowing the view without copying, so the result lives only as long as text's storage.
 */
#include "base/WhiteSpace.h"

namespace quarn {

std::string_view TrimWhiteSpace(std::string_view text)
{
    constexpr std::string_view white = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(white);
    if (first == std::string_view::npos) return {};
    // For " ab " first is 1 and the last match 2, so 2 - 1 + 1 keeps two characters.
    return text.substr(first, text.find_last_not_of(white) - first + 1);
}

}  // namespace quarn
