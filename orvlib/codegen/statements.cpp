/*
 * Builds single-statement syntax trees from nodes on the stack and prints them before returning.
 */
#include "codegen/statements.h"

#include "codegen/inlinegenerator.h"
#include "codegen/syntaxnodes.h"

namespace orv {

void genVariableDeclaration(InlineGenerator& generator, const SignalType& type, const std::string& name,
                            std::ostream& os)
{
    const Variable variable(name, Variable::Borrowed{});
    // The declaration only points to `variable`, through ChildNode's reference constructor, so
    // `variable` must outlive it.
    generator.genDeclaration(Declaration(type, variable), os);
}

void genVariableCopy(InlineGenerator& generator, const std::string& lhs, const std::string& rhs, std::ostream& os)
{
    const Variable target(lhs, Variable::Borrowed{});
    const Variable source(rhs, Variable::Borrowed{});
    generator.genAssignment(Assignment(target, source), os);
}

} // namespace orv
