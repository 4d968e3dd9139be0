#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

/// The decimal text of a float as generated code writes it: what printf's %g
/// writes when that reads back as the same float, otherwise the shortest of
/// %.7g, %.8g and %.9g that does (nine digits always do). Non-finite values
/// are written as %g writes them. The text never depends on the locale.
class FloatLiteral {
public:
    enum class Style {
        /// "1", "0.5", "1e+06": what a language that converts integers writes.
        Shortest,
        /// "1.0": a point is added where the text would read as an integer, for
        /// languages without implicit conversions (GLSL ES).
        AlwaysFloat,
    };

    explicit FloatLiteral(float value, Style style = Style::Shortest);

    std::string_view getText() const { return {m_text, m_size}; }

private:
    void writeShortestGeneral(float value);

    // Room for "-1.17549435e-38" and longer forms with margin.
    char m_text[34];
    std::size_t m_size = 0;
};

class SignalValue;

/// "0.5" for a scalar, "[0, 1]" for a vector (as --list-types writes
/// defaults): the components as the shader writes its literals.
std::string describeValue(const SignalValue& value);

} // namespace orv
