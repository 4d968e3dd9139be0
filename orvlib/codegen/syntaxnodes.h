#pragma once

#include "codegen/syntaxnode.h"
#include "model/signalvalue.h"
#include "optional.h"

#include <memory>
#include <string>
#include <utility>

namespace orv {

/// A variable, by name.
class Variable : public Expression {
public:
    explicit Variable(std::string name) : m_ownName(std::move(name)), m_name(&m_ownName) {}
    struct Borrowed {};
    /// Refers to `name`, which must outlive the node: for a statement that is
    /// printed at once, without a copy of the name (the names of generated
    /// text belong to the model or to the walk's bindings).
    Variable(const std::string& name, Borrowed) : m_name(&name) {}
    Variable(Variable&& other) noexcept
        : m_ownName(std::move(other.m_ownName)), m_name(other.isBorrowed() ? other.m_name : &m_ownName)
    {
    }
    Variable& operator=(Variable&& other) noexcept
    {
        const bool borrowed = other.isBorrowed();
        m_ownName = std::move(other.m_ownName);
        m_name = borrowed ? other.m_name : &m_ownName;
        return *this;
    }

    const std::string& getName() const { return *m_name; }
    /// Calls `generator.genVariable`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    bool isBorrowed() const { return m_name != &m_ownName; }

    std::string m_ownName;
    const std::string* m_name;
};

/// A literal.
class Value : public Expression {
public:
    /// Holds a copy of the value, so it does not depend on the model object
    /// the value came from.
    explicit Value(const SignalValue& value);
    /// Takes over a copy made for it.
    explicit Value(SignalValue&& value);
    struct Borrowed {};
    /// Refers to `value`, which must outlive the node: for a statement that is
    /// printed at once, without a copy of the components.
    Value(const SignalValue& value, Borrowed) : m_value(value) {}

    /// Calls `generator.genValue` with the value itself.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    // Held in the node itself: a value's only allocation is its components.
    optional<SignalValue> m_copy;
    const SignalValue& m_value;
};

/// A sub-node of a statement: owned by it, or, for a statement built on the
/// stack as the emission builds most, one that outlives it.
template <typename Node>
class ChildNode {
public:
    template <typename Derived>
    ChildNode(std::unique_ptr<Derived> owned) : m_owned(std::move(owned)), m_node(m_owned.get())
    {
    }
    ChildNode(const Node& node) : m_node(&node) {}

    const Node& get() const { return *m_node; }

private:
    std::unique_ptr<const Node> m_owned;
    const Node* m_node;
};

/// `lhs` takes the value of `rhs`.
class Assignment : public Expression {
public:
    Assignment(ChildNode<Variable> lhs, ChildNode<Expression> rhs) : m_lhs(std::move(lhs)), m_rhs(std::move(rhs)) {}

    const Variable& getLhs() const { return m_lhs.get(); }
    const Expression& getRhs() const { return m_rhs.get(); }
    /// Calls `generator.genAssignment`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    ChildNode<Variable> m_lhs;
    ChildNode<Expression> m_rhs;
};

/// A variable of a signal type comes into being.
class Declaration : public SyntaxNode {
public:
    Declaration(SignalType type, ChildNode<Variable> variable) : m_type(type), m_variable(std::move(variable)) {}

    const SignalType& getType() const { return m_type; }
    const Variable& getVariable() const { return m_variable.get(); }
    /// Calls `generator.genDeclaration`.
    void gen(InlineGenerator& generator, std::ostream& os) const override;

private:
    SignalType m_type;
    ChildNode<Variable> m_variable;
};

} // namespace orv
