#include "codegen/statements.h"

#include "codegen/inlinegenerator.h"
#include "codegen/syntaxnodes.h"

#include <memory>

namespace orv {

void genVariableDeclaration(InlineGenerator& generator, const SignalType& type, const std::string& name,
                            std::ostream& os)
{
    generator.genDeclaration(Declaration(type, std::make_unique<Variable>(name)), os);
}

void genVariableCopy(InlineGenerator& generator, const std::string& lhs, const std::string& rhs, std::ostream& os)
{
    generator.genAssignment(Assignment(std::make_unique<Variable>(lhs), std::make_unique<Variable>(rhs)), os);
}

} // namespace orv
