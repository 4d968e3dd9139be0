#pragma once

#include "codegen/modulegenerator.h"

namespace orv {

class Module;

/// Writes a module of a composite type in place: its defaults like any module,
/// and as its body the whole graph of its type, one level deeper.
class CompositeModuleGenerator : public ModuleGenerator {
public:
    /// `module` must be of a composite type and outlive the generator.
    explicit CompositeModuleGenerator(const Module& module);

    void generateBody(InlineGenerator& generator, std::ostream& os) override;
    void generateDefaults(InlineGenerator& generator, std::ostream& os) override;

private:
    void genInlinedGraph(InlineGenerator& generator, std::ostream& os) const;

    const Module& m_module;
};

} // namespace orv
