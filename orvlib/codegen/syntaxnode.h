#pragma once

#include <iosfwd>

namespace orv {

class InlineGenerator;

/// A node of the syntax tree of one statement. A node knows what it is, never
/// how it is spelt: `gen` hands it to the generator operation of its own kind,
/// which prints it in the target language.
class SyntaxNode {
public:
    SyntaxNode() = default;
    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;
    virtual ~SyntaxNode() = default;

    /// Prints this node to `os` through `generator`.
    virtual void gen(InlineGenerator& generator, std::ostream& os) const = 0;

protected:
    // Movable so that a statement record can hold its variables by value.
    SyntaxNode(SyntaxNode&&) = default;
    SyntaxNode& operator=(SyntaxNode&&) = default;
};

/// A node that yields a value.
class Expression : public SyntaxNode {
protected:
    Expression() = default;
};

} // namespace orv
