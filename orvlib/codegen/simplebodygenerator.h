#pragma once

#include "codegen/bodygenerator.h"

#include <string>

namespace orv {

/// A fixed body text, written exactly as stored; it carries its own line ends.
class SimpleBodyGenerator : public BodyGenerator {
public:
    explicit SimpleBodyGenerator(std::string text);

    void generateBody(InlineGenerator& generator, std::ostream& os) override;

private:
    std::string m_text;
};

} // namespace orv
