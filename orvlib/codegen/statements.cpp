#include "codegen/statements.h"

#include "codegen/inlinegenerator.h"
#include "codegen/syntaxnodes.h"

namespace orv {

void genVariableDeclaration(InlineGenerator& generator, const SignalType& type, std::string_view name,
                            std::ostream& os)
{
    const Variable variable(name);
    generator.genDeclaration(Declaration(type, variable), os);
}

void genVariableCopy(InlineGenerator& generator, std::string_view lhs, std::string_view rhs, std::ostream& os)
{
    const Variable target(lhs);
    const Variable source(rhs);
    generator.genAssignment(Assignment(target, source), os);
}

} // namespace orv
