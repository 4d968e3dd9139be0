#pragma once

#include <iosfwd>

namespace orv {

class InlineGenerator;

/// Writes the body of one module's code block: the statements that compute its
/// output variables from its input variables, both named after the ports.
class BodyGenerator {
public:
    virtual void generateBody(InlineGenerator& generator, std::ostream& os) = 0;
    virtual ~BodyGenerator() = default;
};

} // namespace orv
