#include "codegen/floatliteral.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace orv {

namespace {

bool readsBackAs(std::string_view text, float value)
{
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), read);
    return result.ec == std::errc() && read == value;
}

// Below a million, %g's six digits hold every whole number; negative zero is
// written with its sign.
bool isSmallWholeNumber(float value)
{
    return std::fabs(value) < 1e6f && value == std::trunc(value) && !(value == 0.0f && std::signbit(value));
}

// The digits and decimal exponent of the shortest text that reads back as a
// float: d.ddd times ten to the exponent.
struct ShortestDigits {
    bool negative = false;
    char digits[12] = {};
    int count = 0;
    int exponent = 0;

    explicit ShortestDigits(float value)
    {
        char text[32];
        const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
        const char* at = text;
        negative = *at == '-';
        at += negative ? 1 : 0;
        for (; *at != 'e'; ++at) {
            if (*at != '.' && count < int(sizeof digits))
                digits[count++] = *at;
        }
        ++at;
        const bool negativeExponent = *at == '-';
        std::from_chars(at + 1, end, exponent);
        exponent = negativeExponent ? -exponent : exponent;
    }
};

} // namespace

FloatLiteral::FloatLiteral(float value, Style style)
{
    if (isSmallWholeNumber(value)) {
        // Most constants of a document: %g writes them as the integer, and
        // they need no reading back.
        const std::to_chars_result result = std::to_chars(m_text, m_text + sizeof m_text, static_cast<long>(value));
        m_size = static_cast<std::size_t>(result.ptr - m_text);
    } else {
        writeShortestGeneral(value);
    }
    const bool readsAsInteger = std::isfinite(value) && getText().find_first_of(".e") == std::string_view::npos;
    if (style == Style::AlwaysFloat && readsAsInteger) {
        m_text[m_size++] = '.';
        m_text[m_size++] = '0';
    }
}

bool FloatLiteral::writeSixDigitGeneral(float value)
{
    // Where the float is normal, six-digit steps are wider than its whole
    // rounding interval: when six digits or fewer read back, the shortest such
    // digits are the ones %.6g rounds to, and only their layout remains.
    if (!std::isnormal(value))
        return false;
    const ShortestDigits shortest(value);
    if (shortest.count > 6)
        return false;
    char* out = m_text;
    if (shortest.negative)
        *out++ = '-';
    const int exponent = shortest.exponent;
    if (exponent < -4 || exponent >= 6) {
        // d[.ddd]e±XX, as %g writes exponents: a sign and at least two digits.
        *out++ = shortest.digits[0];
        if (shortest.count > 1) {
            *out++ = '.';
            out = std::copy(shortest.digits + 1, shortest.digits + shortest.count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            *out++ = '0';
        out = std::to_chars(out, m_text + sizeof m_text, magnitude).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(shortest.digits, shortest.digits + shortest.count, out);
    } else {
        const int whole = exponent + 1;
        for (int index = 0; index < whole; ++index)
            *out++ = index < shortest.count ? shortest.digits[index] : '0';
        if (shortest.count > whole) {
            *out++ = '.';
            out = std::copy(shortest.digits + whole, shortest.digits + shortest.count, out);
        }
    }
    m_size = static_cast<std::size_t>(out - m_text);
    return true;
}

void FloatLiteral::writeShortestGeneral(float value)
{
    if (writeSixDigitGeneral(value))
        return;
    // %g's six digits first, so that every value they already kept exact is
    // written as before; more digits only where six lose the value.
    for (const int precision : {6, 7, 8, 9}) {
        const std::to_chars_result result = std::to_chars(m_text, m_text + sizeof m_text,
                                                          static_cast<double>(value),
                                                          std::chars_format::general, precision);
        m_size = static_cast<std::size_t>(result.ptr - m_text);
        if (!std::isfinite(value) || readsBackAs(getText(), value))
            break;
    }
}

} // namespace orv
