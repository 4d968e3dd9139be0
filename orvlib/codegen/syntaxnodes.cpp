/*
 * Sends each node kind to its own generator operation, and lets a literal own the value it prints.
 */
#include "codegen/syntaxnodes.h"

#include "codegen/inlinegenerator.h"

#include <utility>

namespace orv {

void Variable::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genVariable(*this, os);
}

// m_value binds to the copy inside this node, so m_copy must stay declared, and thus initialized,
// before it.
Value::Value(const SignalValue& value) : m_copy(value), m_value(*m_copy) {}

Value::Value(SignalValue&& value) : m_copy(std::move(value)), m_value(*m_copy) {}

void Value::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genValue(m_value, os);
}

void Assignment::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genAssignment(*this, os);
}

void Declaration::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genDeclaration(*this, os);
}

} // namespace orv
