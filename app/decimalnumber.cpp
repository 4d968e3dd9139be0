#include "decimalnumber.h"

#include <charconv>
#include <system_error>

namespace orv {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The length of the run of digits at the start of `text`.
std::size_t countDigits(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && isDigit(text[count]))
        ++count;
    return count;
}

/// Whether `text` is [digits][.digits][e[sign]digits] with a digit before or
/// after the point: std::from_chars alone would also take inf, nan and a
/// number that stops short of the end.
bool isDecimalRealSyntax(std::string_view text)
{
    const std::size_t integerDigits = countDigits(text);
    text.remove_prefix(integerDigits);
    std::size_t fractionDigits = 0;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        fractionDigits = countDigits(text);
        text.remove_prefix(fractionDigits);
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    if (text.empty())
        return true;
    if (text.front() != 'e' && text.front() != 'E')
        return false;
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    const std::size_t exponentDigits = countDigits(text);
    return exponentDigits > 0 && exponentDigits == text.size();
}

} // namespace

optional<std::uint64_t> readDecimalInteger(std::string_view text)
{
    if (text.empty() || countDigits(text) != text.size())
        return nullopt;
    std::uint64_t value = 0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc())
        return nullopt;
    return value;
}

optional<double> readDecimalReal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isDecimalRealSyntax(text))
        return nullopt;
    // from_chars reads without regard to the locale and rounds correctly.
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc())
        return nullopt;
    return negative ? -value : value;
}

} // namespace orv
