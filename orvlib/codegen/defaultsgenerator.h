#pragma once

#include <iosfwd>

namespace orv {

class InlineGenerator;

/// Writes the default assignments of one module's input variables, before the
/// connected inputs are reassigned.
class DefaultsGenerator {
public:
    virtual void generateDefaults(InlineGenerator& generator, std::ostream& os) = 0;
    virtual ~DefaultsGenerator() = default;
};

} // namespace orv
