#pragma once

#include "codegen/bodygenerator.h"

#include <string_view>

namespace orv {

class Module;

/// A built-in's derivative rule as a back end writes it, read after the
/// value's body in the same block: `once` is written as it is, then
/// `perAxis` once for each axis of the position, with every `NAME@` spelt as
/// the derivative of NAME along that axis. An `@` after an input port that
/// carries no derivative is spelt as the port's zero value, so that a rule
/// never reads what is not written. Both are written only when some input
/// carries derivatives; the outputs then carry them, and `perAxis` declares
/// them (`float result@ = ...`).
struct DerivativeRule {
    std::string_view once;
    std::string_view perAxis;
};

/// A built-in's value body, followed, when derivatives are carried, by its
/// derivative rule.
class DerivativeBodyGenerator : public BodyGenerator {
public:
    /// All three live as long as the generator's use.
    DerivativeBodyGenerator(const Module& module, std::string_view body, DerivativeRule rule)
        : m_module(module), m_body(body), m_rule(rule)
    {
    }

    void generateBody(InlineGenerator& generator, std::ostream& os) override;

private:
    void genPerAxis(InlineGenerator& generator, bool axisX, std::ostream& os) const;

    const Module& m_module;
    std::string_view m_body;
    DerivativeRule m_rule;
};

} // namespace orv
