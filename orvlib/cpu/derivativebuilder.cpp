/*
 * Emits, next to each value, the operations for its x and y derivatives, working forward from the
 * arguments to the result. Each rule returns a fixed operand when nothing it depends on varies
 * with the position, so constant parts cost no derivative operations. The dx and dy of a fixed
 * operand are placeholders and must not be read. Products, sines and the slope functions go
 * through chain, while quotients are built from sub and mul.
 */
#include "cpu/derivativebuilder.h"

namespace orv::cpu {

std::vector<Operand> DerivativeBuilder::valuesOf(const DualValue& value)
{
    std::vector<Operand> values;
    values.reserve(value.size());
    for (const DualOperand& component : value)
        values.push_back(component.value);
    return values;
}

DualOperand DerivativeBuilder::chain(Operand value, std::initializer_list<Term> terms)
{
    DualOperand result = fixed(value);
    for (const Term& term : terms) {
        // A fixed argument has no dx or dy to read, so its term drops out.
        if (!term.argument->varies)
            continue;
        const Operand dx = op(OpCode::Mul, {term.partial, term.argument->dx});
        const Operand dy = op(OpCode::Mul, {term.partial, term.argument->dy});
        // The first varying term is stored rather than added to 0, so a single one costs two
        // multiplications and no addition.
        if (!result.varies) {
            result = varying(value, dx, dy);
            continue;
        }
        result.dx = op(OpCode::Add, {result.dx, dx});
        result.dy = op(OpCode::Add, {result.dy, dy});
    }
    return result;
}

DualOperand DerivativeBuilder::add(const DualOperand& a, const DualOperand& b)
{
    const Operand value = op(OpCode::Add, {a.value, b.value});
    if (!a.varies && !b.varies)
        return fixed(value);
    if (!b.varies)
        return varying(value, a.dx, a.dy);
    if (!a.varies)
        return varying(value, b.dx, b.dy);
    return varying(value, op(OpCode::Add, {a.dx, b.dx}), op(OpCode::Add, {a.dy, b.dy}));
}

DualOperand DerivativeBuilder::sub(const DualOperand& a, const DualOperand& b)
{
    const Operand value = op(OpCode::Sub, {a.value, b.value});
    if (!a.varies && !b.varies)
        return fixed(value);
    if (!b.varies)
        return varying(value, a.dx, a.dy);
    const Operand zero = constant(0.0f);
    // With only b varying, d(a - b) is -db, written as 0 - db.
    if (!a.varies)
        return varying(value, op(OpCode::Sub, {zero, b.dx}), op(OpCode::Sub, {zero, b.dy}));
    return varying(value, op(OpCode::Sub, {a.dx, b.dx}), op(OpCode::Sub, {a.dy, b.dy}));
}

DualOperand DerivativeBuilder::mul(const DualOperand& a, const DualOperand& b)
{
    // The partial of a is b's value and the other way round: a = 3, b = 4, da = 1, db = 2 give 4 *
    // 1 + 3 * 2 = 10.
    return chain(op(OpCode::Mul, {a.value, b.value}), {{b.value, &a}, {a.value, &b}});
}

DualOperand DerivativeBuilder::div(const DualOperand& a, const DualOperand& b)
{
    const Operand quotient = op(OpCode::Div, {a.value, b.value});
    if (!a.varies && !b.varies)
        return fixed(quotient);
    // (da - q db) / b, each direction guarded as the quotient is.
    const DualOperand q = fixed(quotient);
    // q is held fixed so that mul yields q db alone. For a = 6, b = 3, da = 1, db = 2: q = 2 and
    // (1 - 2 * 2) / 3 = -1.
    const DualOperand numerator = b.varies ? sub(a, mul(q, b)) : a;
    if (!numerator.varies)
        return fixed(quotient);
    return varying(quotient, op(OpCode::Div, {numerator.dx, b.value}), op(OpCode::Div, {numerator.dy, b.value}));
}

DualOperand DerivativeBuilder::select(OpCode derivative, Operand value, const DualOperand& a, const DualOperand& b)
{
    if (!a.varies && !b.varies)
        return fixed(value);
    const Operand zero = constant(0.0f);
    // The derivative operation compares the values when the program runs, so it needs both
    // derivatives; a fixed side stands in with the constant 0.
    const Operand adx = a.varies ? a.dx : zero, ady = a.varies ? a.dy : zero;
    const Operand bdx = b.varies ? b.dx : zero, bdy = b.varies ? b.dy : zero;
    return varying(value, op(derivative, {a.value, b.value, adx, bdx}), op(derivative, {a.value, b.value, ady, bdy}));
}

DualOperand DerivativeBuilder::min(const DualOperand& a, const DualOperand& b)
{
    return select(OpCode::MinDerivative, op(OpCode::Min, {a.value, b.value}), a, b);
}

DualOperand DerivativeBuilder::max(const DualOperand& a, const DualOperand& b)
{
    return select(OpCode::MaxDerivative, op(OpCode::Max, {a.value, b.value}), a, b);
}

DualOperand DerivativeBuilder::abs(const DualOperand& x)
{
    const Operand value = op(OpCode::Abs, {x.value});
    if (!x.varies)
        return fixed(value);
    return varying(value, op(OpCode::AbsDerivative, {x.value, x.dx}), op(OpCode::AbsDerivative, {x.value, x.dy}));
}

DualOperand DerivativeBuilder::sqrt(const DualOperand& x)
{
    const Operand value = op(OpCode::Sqrt, {x.value});
    if (!x.varies)
        return fixed(value);
    // dx / (2 sqrt(x)), 0 where the root is 0.
    const Operand twice = op(OpCode::Mul, {constant(2.0f), value});
    // For x = 9 with dx = 3 this is 3 / (2 * 3) = 0.5.
    return varying(value, op(OpCode::Div, {x.dx, twice}), op(OpCode::Div, {x.dy, twice}));
}

DualOperand DerivativeBuilder::sin(const DualOperand& x)
{
    const Operand value = op(OpCode::Sin, {x.value});
    if (!x.varies)
        return fixed(value);
    return chain(value, {{op(OpCode::Cos, {x.value}), &x}});
}

DualOperand DerivativeBuilder::cos(const DualOperand& x)
{
    const Operand value = op(OpCode::Cos, {x.value});
    if (!x.varies)
        return fixed(value);
    const Operand negatedSine = op(OpCode::Mul, {constant(-1.0f), op(OpCode::Sin, {x.value})});
    return chain(value, {{negatedSine, &x}});
}

DualOperand DerivativeBuilder::withSlope(OpCode code, std::initializer_list<Operand> arguments, const DualOperand& x,
                                         OpCode slope)
{
    const Operand value = op(code, arguments);
    // Only x adds a derivative. If other arguments vary as well, the result is the slope with
    // those held at their values.
    if (!x.varies)
        return fixed(value);
    // The slope takes the function's own arguments.
    return chain(value, {{op(slope, arguments), &x}});
}

} // namespace orv::cpu
