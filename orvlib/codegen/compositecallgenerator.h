#pragma once

#include "codegen/modulegenerator.h"

#include <string>

namespace orv {

class Module;

/// Writes a module of a composite type as a call of its type's function (see
/// GraphFunction::ofType): its defaults like any module, and as its body a
/// variable per output port and the call, which passes the input ports and
/// receives the output ports in port order. When the generator carries
/// derivatives, the call is of the type's gradient function, each port
/// followed by its two derivatives.
class CompositeCallGenerator : public ModuleGenerator {
public:
    /// `module` must be of a composite type and outlive the generator.
    CompositeCallGenerator(const Module& module, std::string functionName);

    void generateBody(InlineGenerator& generator, std::ostream& os) override;
    void generateDefaults(InlineGenerator& generator, std::ostream& os) override;

private:
    void genGradientCall(InlineGenerator& generator, std::ostream& os);

    const Module& m_module;
    std::string m_functionName;
};

} // namespace orv
