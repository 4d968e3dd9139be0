#include "codegen/syntaxnodes.h"

#include "codegen/inlinegenerator.h"

#include <utility>

namespace orv {

Variable::Variable(std::string name) : m_name(std::move(name)) {}

void Variable::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genVariable(*this, os);
}

Value::Value(const SignalValue& value) : m_value(value) {}

Value::Value(SignalValue&& value) : m_value(std::move(value)) {}

void Value::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genValue(m_value, os);
}

Assignment::Assignment(std::unique_ptr<Variable> lhs, std::unique_ptr<Expression> rhs)
    : m_lhs(std::move(lhs)), m_rhs(std::move(rhs))
{
}

void Assignment::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genAssignment(*this, os);
}

Declaration::Declaration(SignalType type, std::unique_ptr<Variable> variable)
    : m_type(type), m_variable(std::move(variable))
{
}

void Declaration::gen(InlineGenerator& generator, std::ostream& os) const
{
    generator.genDeclaration(*this, os);
}

} // namespace orv
