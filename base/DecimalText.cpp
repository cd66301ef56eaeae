/*
 * Parses numbers by hand so that trailing text such as a unit does no harm. Both readers first let
 * SkipBlanksAndSign step over blanks and one sign, then take digits from the index it returns.
 */
#include "base/DecimalText.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <string>

namespace quarn {

namespace {

std::size_t SkipBlanksAndSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

int ReadDecimal(std::string_view text)
{
    bool negative = false;
    long long value = 0;
    for (std::size_t i = SkipBlanksAndSign(text, negative); i < text.size() && IsDigit(text[i]);
         ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at 2147483648, one above INT_MAX, keeps long digit runs from overflowing and
        // still lets "-2147483648" through. "99999999999" stops at the cap and is returned as
        // 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value < INT_MIN ? INT_MIN : value);
}

double ReadDecimalFraction(std::string_view text)
{
    bool negative = false;
    const std::size_t start = SkipBlanksAndSign(text, negative);
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) ++end;
    }
    double value = 0.0;
    const std::string digits(text.substr(start, end - start));
    // "-.5" leaves ".5" here and gives -0.5; a lone "." or no digits gives 0.
    if (digits.empty() || digits == ".") {
        return 0.0;
    }
    // from_chars accepts no leading plus, so the sign was taken off before.
    std::from_chars(digits.data(), digits.data() + digits.size(), value,
                    std::chars_format::fixed);
    return negative ? -value : value;
}

}  // namespace quarn
