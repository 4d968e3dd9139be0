/*
 * Turns each built-in module type into operations of a ProgramBuilder, through one constexpr table
 * of function pointers indexed by type. A row receives the operands of its input ports, emits
 * operations with addOperation and stores the resulting operands in its output ports; types that
 * merely pass on or regroup components emit nothing. The helpers above the table spell out the
 * vector forms, one scalar operation per component. The caller must size the outputs to the
 * built-in's port count first, since rows assign them by index. The order of arguments and
 * operations matters, because it decides the bits of the result.
 */
#include "cpu/builtinimplementations.h"

#include "cpu/glslmath.h"
#include "cpu/programbuilder.h"

#include <array>
#include <cstddef>

namespace orv::cpu {

namespace {

using Inputs = const std::vector<Value>&;
using Outputs = std::vector<Value>&;

// The vector forms of the GLSL bodies: an operation per component.

Value perComponent(ProgramBuilder& b, OpCode code, const Value& lhs, const Value& rhs)
{
    // The left operand sets the number of components, so rhs must have at least as many. The
    // one-component rows use this too, with a single pass of the loop.
    Value result;
    for (std::size_t k = 0; k < lhs.size(); ++k)
        result.push_back(b.addOperation(code, {lhs[k], rhs[k]}));
    return result;
}

// Reads component 0 of the scalar only and puts it first in every product. A scalar 2 with (3, 4,
// 5) gives (6, 8, 10) from three multiplications.
Value scaled(ProgramBuilder& b, const Value& scalar, const Value& v)
{
    Value result;
    for (const Operand& component : v)
        result.push_back(b.addOperation(OpCode::Mul, {scalar[0], component}));
    return result;
}

// Wraps one operand as a one-component value, the shape a scalar port has.
Value single(Operand operand) { return {operand}; }

// Reads component 0 alone, so it fits only scalar built-ins; a vector source would lose its other
// components.
Value unary(ProgramBuilder& b, OpCode code, const Value& source) { return single(b.addOperation(code, {source[0]})); }

// dot(a, b) as GLSL adds it up: left to right.
Operand dotProduct(ProgramBuilder& b, const Value& lhs, const Value& rhs)
{
    // The sum starts from the first product, not from a constant 0, which saves an addition and
    // needs at least one component.
    Operand sum = b.addOperation(OpCode::Mul, {lhs[0], rhs[0]});
    // Three components are grouped as (x*x' + y*y') + z*z'. Another grouping could round
    // differently, since float addition is not associative.
    for (std::size_t k = 1; k < lhs.size(); ++k)
        sum = b.addOperation(OpCode::Add, {sum, b.addOperation(OpCode::Mul, {lhs[k], rhs[k]})});
    return sum;
}

// length(v) = sqrt(dot(v, v)).
Value length(ProgramBuilder& b, const Value& v) { return single(b.addOperation(OpCode::Sqrt, {dotProduct(b, v, v)})); }

// Emits the squared length once and hands the same operand to every component's operation.
// UnitComponent gets the square, not the root, so no Sqrt is added here.
Value normalized(ProgramBuilder& b, const Value& v)
{
    const Operand lengthSquared = dotProduct(b, v, v);
    Value result;
    for (const Operand& component : v)
        result.push_back(b.addOperation(OpCode::UnitComponent, {component, lengthSquared}));
    return result;
}

// The usual rotation (x cos - y sin, x sin + y cos): a quarter turn takes (1, 0) to about (0, 1).
Value rotated(ProgramBuilder& b, const Value& v, const Value& angle)
{
    // Cosine and sine are emitted once and shared by both components, leaving four products, one
    // difference and one sum.
    const Operand c = b.addOperation(OpCode::Cos, {angle[0]});
    const Operand s = b.addOperation(OpCode::Sin, {angle[0]});
    const auto mul = [&b](Operand lhs, Operand rhs) { return b.addOperation(OpCode::Mul, {lhs, rhs}); };
    return {b.addOperation(OpCode::Sub, {mul(v[0], c), mul(v[1], s)}),
            b.addOperation(OpCode::Add, {mul(v[0], s), mul(v[1], c)})};
}

// outmin + t * (outmax - outmin), t the guarded quotient (value - inmin) / (inmax - inmin).
Value remapped(ProgramBuilder& b, Inputs in)
{
    // The ports are the value, inmin, inmax, outmin and outmax in turn. A value of 5 from 0..10 to
    // 100..200 gives t = 5 / 10 = 0.5 and 100 + 0.5 * 100 = 150. Where inmin equals inmax the
    // guarded quotient is 0, so the result is outmin.
    const Operand t = b.addOperation(OpCode::Div, {b.addOperation(OpCode::Sub, {in[0][0], in[1][0]}),
                                                   b.addOperation(OpCode::Sub, {in[2][0], in[1][0]})});
    // t is not clamped, so a value outside the input range goes past the output range: 15 in the
    // example above gives t = 1.5 and 250.
    const Operand span = b.addOperation(OpCode::Sub, {in[4][0], in[3][0]});
    return single(b.addOperation(OpCode::Add, {in[3][0], b.addOperation(OpCode::Mul, {t, span})}));
}

using B = BuiltinType;

// One row per built-in, at the built-in's index; the ports are the
// catalogue's, in its order. The argument orders are those of the GLSL body
// texts; several differ from the catalogue's port order (step and smoothstep
// take the value last, the fractals take the seed last).
constexpr std::array<BuiltinImplementation, kBuiltinTypeCount> kImplementations = {{
    // Scalar types.
    {B::Constant1, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Add1, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
    {B::Sub1, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
    {B::Mul1, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
    {B::Mod, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mod, in[0], in[1]); }},
    {B::Abs,
     [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = single(b.addOperation(OpCode::Abs, {in[0][0]})); }},
    {B::Min, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Min, in[0], in[1]); }},
    {B::Max, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Max, in[0], in[1]); }},
    {B::Clamp,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Here the ports already stand in the order that GLSL's clamp takes: value, lower bound,
         // upper bound.
         out[0] = single(b.addOperation(OpCode::Clamp, {in[0][0], in[1][0], in[2][0]}));
     }},
    {B::Step,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Port 0 is the value and port 1 the edge, swapped here. A value of 0.7 with the edge 0.5
         // must become step(0.5, 0.7) = 1; in port order it would give 0.
         out[0] = single(b.addOperation(OpCode::Step, {in[1][0], in[0][0]}));
     }},
    {B::Smoothstep,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Both edges come first, then the value from port 0. A value of 0.25 between the edges 0
         // and 1 gives 0.25 * 0.25 * (3 - 0.5) = 0.15625.
         out[0] = single(b.addOperation(OpCode::Smoothstep, {in[1][0], in[2][0], in[0][0]}));
     }},
    {B::Mix,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Ports 0 and 1 are the two ends, port 2 the weight: 2 and 6 at 0.25 mix to 3.
         out[0] = single(b.addOperation(OpCode::Mix, {in[0][0], in[1][0], in[2][0]}));
     }},

    // Two-dimensional types and the noise generators.
    {B::Constant2, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Add2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
    {B::Sub2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
    {B::Mul2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
    {B::Scale2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},
    {B::Demux2,
     [](ProgramBuilder&, Inputs in, Outputs out) {
         // Splitting adds no operation: each output refers to the operand already computed for its
         // component.
         out[0] = single(in[0][0]);
         out[1] = single(in[0][1]);
     }},
    {B::Mux2, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0]}; }},
    {B::Noise2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // The position's two components come first, then the seed of port 1.
         out[0] = single(b.addOperation(OpCode::Noise, {in[0][0], in[0][1], in[1][0]}));
     }},
    {B::Fbm2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Port 1, the seed, moves behind the loop arguments of ports 2 to 4. Operands carry no
         // names, so a wrong order here would still compile and give other values.
         out[0] = single(b.addOperation(OpCode::Fbm, {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[1][0]}));
     }},
    {B::RidgedMultifractal,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // The same pattern with five arguments, ports 2 to 6, between the position and the seed.
         out[0] = single(b.addOperation(OpCode::RidgedMultifractal, {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0],
                                                                     in[5][0], in[6][0], in[1][0]}));
     }},
    {B::HybridMultifractal,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // One argument fewer than the ridged form: ports 2 to 5, then the seed.
         out[0] = single(b.addOperation(OpCode::HybridMultifractal,
                                        {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[5][0], in[1][0]}));
     }},

    // Three- and four-dimensional types.
    {B::Constant3, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Demux3,
     [](ProgramBuilder&, Inputs in, Outputs out) {
         // Assigns out[0] to out[2] in place, so the caller must pass three output values.
         for (std::size_t k = 0; k < 3; ++k)
             out[k] = single(in[0][k]);
     }},
    {B::Mux3, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0]}; }},
    {B::Scale3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},
    {B::Constant4, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Demux4,
     [](ProgramBuilder&, Inputs in, Outputs out) {
         for (std::size_t k = 0; k < 4; ++k)
             out[k] = single(in[0][k]);
     }},
    {B::Mux4, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0], in[3][0]}; }},
    {B::Scale4, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},

    // Later built-ins.
    {B::Add3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
    {B::Sub3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
    {B::Mul3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
    {B::Add4, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
    {B::Sub4, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
    {B::Mul4, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
    {B::Div1, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Div, in[0], in[1]); }},
    {B::Div2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Div, in[0], in[1]); }},
    {B::Div3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Div, in[0], in[1]); }},
    {B::Div4, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Div, in[0], in[1]); }},
    {B::Pow, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Pow, in[0], in[1]); }},
    {B::Sqrt,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Raising the input to at least 0 first makes the root of a negative value 0: -4 becomes
         // max(-4, 0) = 0.
         out[0] = unary(b, OpCode::Sqrt, perComponent(b, OpCode::Max, in[0], {b.addConstant(0.0f)}));
     }},
    {B::Exp, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Exp, in[0]); }},
    {B::Log,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Zero and negative inputs are raised to this positive constant first, so they share its
         // finite logarithm instead of leaving the function's domain.
         out[0] = unary(b, OpCode::Log,
                        perComponent(b, OpCode::Max, in[0], {b.addConstant(defined::kSmallestNormal)}));
     }},
    {B::Sin, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Sin, in[0]); }},
    {B::Cos, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Cos, in[0]); }},
    {B::Floor, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Floor, in[0]); }},
    {B::Ceil, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Ceil, in[0]); }},
    {B::Fract,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // x - floor(x) does not turn negative below zero: -0.25 gives -0.25 - (-1) = 0.75.
         out[0] = perComponent(b, OpCode::Sub, in[0], unary(b, OpCode::Floor, in[0]));
     }},
    {B::Sign, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = unary(b, OpCode::Sign, in[0]); }},
    // -x is -1 * x, bit for bit.
    {B::Negate, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, {b.addConstant(-1.0f)}, in[0]); }},
    {B::Length2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = length(b, in[0]); }},
    {B::Distance2,
     [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = length(b, perComponent(b, OpCode::Sub, in[0], in[1])); }},
    {B::Dot2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = single(dotProduct(b, in[0], in[1])); }},
    {B::Normalize2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = normalized(b, in[0]); }},
    {B::Rotate2, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = rotated(b, in[0], in[1]); }},
    {B::Length3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = length(b, in[0]); }},
    {B::Dot3, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = single(dotProduct(b, in[0], in[1])); }},
    {B::Terrace,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         out[0] = single(b.addOperation(OpCode::Terrace, {in[0][0], in[1][0], in[2][0]}));
     }},
    {B::Remap, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = remapped(b, in); }},
    {B::Bias, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Bias, in[0], in[1]); }},
    {B::Gain, [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Gain, in[0], in[1]); }},
    // Both distances of one cellular2d call, and both components of one
    // warp2d call, are operations of their own.
    {B::Cellular2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Both operations must get the same arguments in the same order, or the two distances
         // would not belong to one call. Port 1 goes last here too.
         out[0] = single(b.addOperation(OpCode::CellularF1, {in[0][0], in[0][1], in[2][0], in[1][0]}));
         out[1] = single(b.addOperation(OpCode::CellularF2, {in[0][0], in[0][1], in[2][0], in[1][0]}));
     }},
    {B::Noise3,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // The position has three components here, so x, y and z come before port 1.
         out[0] = single(b.addOperation(OpCode::Noise3, {in[0][0], in[0][1], in[0][2], in[1][0]}));
     }},
    {B::Billow2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // The argument order of Fbm2: position, ports 2 to 4, then port 1.
         out[0] =
             single(b.addOperation(OpCode::Billow, {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[1][0]}));
     }},
    {B::Turbulence2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         out[0] = single(
             b.addOperation(OpCode::Turbulence, {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[1][0]}));
     }},
    {B::Warp2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Ports 3 to 5 come right after the position, then port 2, and port 1 last. WarpX and
         // WarpY need the same list, so a change to one must be made to the other.
         out[0] = {b.addOperation(OpCode::WarpX, {in[0][0], in[0][1], in[3][0], in[4][0], in[5][0], in[2][0], in[1][0]}),
                   b.addOperation(OpCode::WarpY, {in[0][0], in[0][1], in[3][0], in[4][0], in[5][0], in[2][0], in[1][0]})};
     }},
    {B::ErodedFbm2,
     [](ProgramBuilder& b, Inputs in, Outputs out) {
         // Ports 2 to 5, then port 1, as for the hybrid multifractal.
         out[0] = single(b.addOperation(OpCode::Eroded,
                                        {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[5][0], in[1][0]}));
     }},
}};

// Checks at compile time that each row's identity maps to its own position and that the row has a
// function. A row left out at the end would be value-initialised, with a null build, and so caught
// by the second test.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kImplementations.size(); ++index) {
        if (builtinIndex(kImplementations[index].identity) != index || kImplementations[index].build == nullptr)
            return false;
    }
    return true;
}

// Lookup indexes the table without searching, so a row in the wrong place would compute another
// built-in; this stops the build instead.
static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its CPU row, row i for the built-in of index i");

} // namespace

// The table is a constant with static storage, so callers may keep the reference.
const std::array<BuiltinImplementation, kBuiltinTypeCount>& getBuiltinImplementations()
{
    return kImplementations;
}

// A plain array access with no search and no range check: the type's index must lie within the
// table.
const BuiltinImplementation& getBuiltinImplementation(BuiltinType type)
{
    return kImplementations[builtinIndex(type)];
}

} // namespace orv::cpu
