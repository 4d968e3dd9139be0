#include "codegen/floatliteral.h"

#include "codegen/sixdigitgeneral.h"
#include "model/signalvalue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace orv {

namespace {

bool readsBackAs(std::string_view text, float value)
{
#ifdef ORV_NO_FLOAT_CHARCONV
    // Emscripten's C++ library has no floating-point from_chars; its C
    // library's strtof rounds correctly, in the only locale it has.
    const std::string copy(text);
    char* end = nullptr;
    const float read = std::strtof(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && read == value;
#else
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), read);
    return result.ec == std::errc() && read == value;
#endif
}

// to_chars' general form with a precision is printf's %.*g.
std::size_t writeGeneral(char* text, std::size_t size, double value, int precision)
{
#ifdef ORV_NO_FLOAT_CHARCONV
    const int written = std::snprintf(text, size, "%.*g", precision, value);
    return written < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(written), size - 1);
#else
    const std::to_chars_result result = std::to_chars(text, text + size, value, std::chars_format::general, precision);
    return static_cast<std::size_t>(result.ptr - text);
#endif
}

// Below a million, %g's six digits hold every whole number; negative zero is
// written with its sign.
bool isSmallWholeNumber(float value)
{
    return std::fabs(value) < 1e6f && value == std::trunc(value) && !(value == 0.0f && std::signbit(value));
}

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
    const auto readsAsInteger = [&] {
        return std::isfinite(value) && getText().find_first_of(".e") == std::string_view::npos;
    };
    if (style == Style::AlwaysFloat && readsAsInteger()) {
        m_text[m_size++] = '.';
        m_text[m_size++] = '0';
    }
}

void FloatLiteral::writeShortestGeneral(float value)
{
    // %g's six digits first, so that every value they already kept exact is
    // written as before; more digits only where six lose the value.
    m_size = writeSixDigitGeneral(value, m_text);
    if (m_size != 0)
        return;
    for (const int precision : {6, 7, 8, 9}) {
        m_size = writeGeneral(m_text, sizeof m_text, static_cast<double>(value), precision);
        if (!std::isfinite(value) || readsBackAs(getText(), value))
            break;
    }
}

std::string describeValue(const SignalValue& value)
{
    const std::vector<float>& components = value.getComponents();
    if (components.size() == 1)
        return std::string(FloatLiteral(components[0]).getText());
    std::string text = "[";
    for (std::size_t index = 0; index < components.size(); ++index)
        text.append(index == 0 ? "" : ", ").append(FloatLiteral(components[index]).getText());
    return text + "]";
}

} // namespace orv
