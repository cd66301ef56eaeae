#pragma once

#include <string_view>

namespace quarn {

// text without the blanks, tabs, line breaks, form feeds and vertical tabs at either end.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace quarn
