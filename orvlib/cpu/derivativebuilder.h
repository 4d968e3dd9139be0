#pragma once

#include "cpu/programbuilder.h"

#include <initializer_list>
#include <vector>

namespace orv::cpu {

/// A scalar of a program with its derivative with respect to the position,
/// d/dpos.x and d/dpos.y: none, known to be 0 and never computed, for a value
/// that does not depend on the position.
struct DualOperand {
    Operand value;
    bool varies = false;
    Operand dx;
    Operand dy;
};

/// A value of a signal with derivatives: one dual operand per component.
using DualValue = std::vector<DualOperand>;

/// Builds values with their derivatives, as forward-mode dual numbers: each
/// operation computes its value with the very operation that the program
/// without derivatives runs (the same bits), and its derivative by its rule,
/// applied once per direction of the position. A value that does not vary
/// costs nothing more.
class DerivativeBuilder {
public:
    explicit DerivativeBuilder(ProgramBuilder& builder) : m_builder(builder) {}

    ProgramBuilder& getValues() { return m_builder; }

    Operand constant(float value) { return m_builder.addConstant(value); }
    static DualOperand fixed(Operand value) { return {value, false, {}, {}}; }
    static DualOperand varying(Operand value, Operand dx, Operand dy) { return {value, true, dx, dy}; }
    /// The values of a dual value, for the operations of the plain table.
    static std::vector<Operand> valuesOf(const DualValue& value);

    /// A value whose derivative is sum(partial_k * d(argument_k)) over the
    /// arguments that vary; none when no argument varies.
    struct Term {
        Operand partial;
        const DualOperand* argument;
    };
    DualOperand chain(Operand value, std::initializer_list<Term> terms);

    // The arithmetic with its textbook rules.
    DualOperand add(const DualOperand& a, const DualOperand& b);
    DualOperand sub(const DualOperand& a, const DualOperand& b);
    DualOperand mul(const DualOperand& a, const DualOperand& b);
    /// The guarded quotient (0 where |b| is below the smallest normal), its
    /// derivative (da - q db) / b by the same guard.
    DualOperand div(const DualOperand& a, const DualOperand& b);

    /// min and max: the derivative of the operand returned, by their compare.
    DualOperand min(const DualOperand& a, const DualOperand& b);
    DualOperand max(const DualOperand& a, const DualOperand& b);
    DualOperand abs(const DualOperand& x);
    DualOperand sqrt(const DualOperand& x);
    DualOperand sin(const DualOperand& x);
    DualOperand cos(const DualOperand& x);

    /// The value of `code` over the arguments' values, with the derivative
    /// `slope` * d(x) where x varies: for the functions of one varying argument.
    DualOperand withSlope(OpCode code, std::initializer_list<Operand> arguments, const DualOperand& x, OpCode slope);

    Operand op(OpCode code, std::initializer_list<Operand> arguments)
    {
        return m_builder.addOperation(code, arguments);
    }

private:
    DualOperand select(OpCode derivative, Operand value, const DualOperand& a, const DualOperand& b);

    ProgramBuilder& m_builder;
};

} // namespace orv::cpu
