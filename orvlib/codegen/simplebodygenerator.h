#pragma once

#include "codegen/bodygenerator.h"

#include <string>
#include <string_view>
#include <utility>

namespace orv {

/// A fixed body text, written exactly as given; it carries its own line ends.
class SimpleBodyGenerator : public BodyGenerator {
public:
    /// Keeps its own copy of the text.
    explicit SimpleBodyGenerator(std::string text) : m_ownText(std::move(text)), m_text(m_ownText) {}
    struct StaticText {};
    /// Refers to `text`, which lives as long as the program (a target's table
    /// of bodies, a literal): no copy per module.
    SimpleBodyGenerator(std::string_view text, StaticText) : m_text(text) {}

    SimpleBodyGenerator(const SimpleBodyGenerator&) = delete;
    SimpleBodyGenerator& operator=(const SimpleBodyGenerator&) = delete;

    void generateBody(InlineGenerator& generator, std::ostream& os) override;

private:
    std::string m_ownText;
    std::string_view m_text;
};

} // namespace orv
