#include "codegen/unlinkedvaluedefaultsgenerator.h"

#include "codegen/inlinegenerator.h"
#include "codegen/syntaxnodes.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"

#include <memory>

namespace orv {

UnlinkedValueDefaultsGenerator::UnlinkedValueDefaultsGenerator(const Module& module) : m_module(module) {}

void UnlinkedValueDefaultsGenerator::generateDefaults(InlineGenerator& generator, std::ostream& os)
{
    for (unsigned index = 0; index < m_module.getInputCount(); ++index) {
        const InputLink& link = *m_module.getInput(index);
        const Assignment assignment(std::make_unique<Variable>(link.getModuleInput().getName()),
                                    std::make_unique<Value>(link.getUnlinkedValue()));
        generator.genAssignment(assignment, os);
    }
}

} // namespace orv
