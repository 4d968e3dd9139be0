#include "codegen/floatliteral.h"

#include "codegen/sixdigitgeneral.h"
#include "model/signalvalue.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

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
        const std::to_chars_result result = std::to_chars(m_text, m_text + sizeof m_text,
                                                          static_cast<double>(value),
                                                          std::chars_format::general, precision);
        m_size = static_cast<std::size_t>(result.ptr - m_text);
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
