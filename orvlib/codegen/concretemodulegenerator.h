#pragma once

#include "codegen/modulegenerator.h"

#include <memory>

namespace orv {

/// A module generator put together from a body and a way of writing defaults.
class ConcreteModuleGenerator : public ModuleGenerator {
public:
    ConcreteModuleGenerator(std::unique_ptr<BodyGenerator> body, std::unique_ptr<DefaultsGenerator> defaults);

    void generateBody(InlineGenerator& generator, std::ostream& os) override;
    void generateDefaults(InlineGenerator& generator, std::ostream& os) override;

private:
    std::unique_ptr<BodyGenerator> m_body;
    std::unique_ptr<DefaultsGenerator> m_defaults;
};

} // namespace orv
