#pragma once

#include "codegen/syntaxnode.h"
#include "model/signalvalue.h"

#include <memory>
#include <string>

namespace orv {

/// A variable, by name.
class Variable : public Expression {
public:
    explicit Variable(std::string name);
    Variable(Variable&&) = default;
    Variable& operator=(Variable&&) = default;

    const std::string& getName() const { return m_name; }
    /// Calls `generator.genVariable`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    std::string m_name;
};

/// A literal. Holds a copy of the value, so it does not depend on the model
/// object the value came from.
class Value : public Expression {
public:
    explicit Value(const SignalValue& value);
    /// Takes over a copy made for it.
    explicit Value(SignalValue&& value);

    /// Calls `generator.genValue` with the stored value itself.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    // Held in the node itself: a value's only allocation is its components.
    SignalValue m_value;
};

/// `lhs` takes the value of `rhs`.
class Assignment : public Expression {
public:
    Assignment(std::unique_ptr<Variable> lhs, std::unique_ptr<Expression> rhs);

    const Variable& getLhs() const { return *m_lhs; }
    const Expression& getRhs() const { return *m_rhs; }
    /// Calls `generator.genAssignment`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    std::unique_ptr<Variable> m_lhs;
    std::unique_ptr<Expression> m_rhs;
};

/// A variable of a signal type comes into being.
class Declaration : public SyntaxNode {
public:
    Declaration(SignalType type, std::unique_ptr<Variable> variable);

    const SignalType& getType() const { return m_type; }
    const Variable& getVariable() const { return *m_variable; }
    /// Calls `generator.genDeclaration`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    SignalType m_type;
    std::unique_ptr<Variable> m_variable;
};

} // namespace orv
