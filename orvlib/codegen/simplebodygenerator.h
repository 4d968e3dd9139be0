#pragma once

#include "codegen/bodygenerator.h"

#include <string_view>

namespace orv {

/// A fixed body text, written exactly as given; it carries its own line ends.
class SimpleBodyGenerator : public BodyGenerator {
public:
    /// Refers to `text`, which must outlive the generator: a target's table of
    /// bodies lives as long as the program.
    explicit SimpleBodyGenerator(std::string_view text) : m_text(text) {}

    void generateBody(InlineGenerator& generator, std::ostream& os) override;

private:
    std::string_view m_text;
};

} // namespace orv
