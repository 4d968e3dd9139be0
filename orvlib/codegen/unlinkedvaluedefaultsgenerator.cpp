/*
 * Walks a module's input links in index order and writes one assignment per input, with the inline
 * generator supplying both the value to assign and the written form of the statement.
 */
#include "codegen/unlinkedvaluedefaultsgenerator.h"

#include "codegen/inlinegenerator.h"
#include "codegen/syntaxnodes.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"

namespace orv {

UnlinkedValueDefaultsGenerator::UnlinkedValueDefaultsGenerator(const Module& module) : m_module(module) {}

void UnlinkedValueDefaultsGenerator::generateDefaults(InlineGenerator& generator, std::ostream& os)
{
    // A module without inputs writes nothing to `os`.
    for (unsigned index = 0; index < m_module.getInputCount(); ++index) {
        const InputLink& link = *m_module.getInput(index);
        const Variable input(link.getModuleInput().getName(), Variable::Borrowed{});
        const Value value(generator.readUnlinkedValue(link), Value::Borrowed{});
        generator.genAssignment(Assignment(input, value), os);
    }
}

} // namespace orv
