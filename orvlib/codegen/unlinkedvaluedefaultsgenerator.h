#pragma once

#include "codegen/defaultsgenerator.h"

namespace orv {

class Module;

/// Assigns every input variable of a module its input link's unlinked value,
/// linked or not: the value is the fallback that connected inputs overwrite.
class UnlinkedValueDefaultsGenerator : public DefaultsGenerator {
public:
    /// `module` must outlive the generator.
    explicit UnlinkedValueDefaultsGenerator(const Module& module);

    void generateDefaults(InlineGenerator& generator, std::ostream& os) override;

private:
    const Module& m_module;
};

} // namespace orv
