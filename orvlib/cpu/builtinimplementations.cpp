/*
 * Maps the name of each built-in type to a function that expresses the type as operations of a
 * program. An entry lists its input and output ports with their component counts, and its function
 * turns one Value per input port into one per output port, both indexed in the listed order.
 * Arithmetic and noise entries add operations to the ProgramBuilder, while constants, mux and
 * demux merely pass operands on. The functions assign to out[0] and up without growing the vector,
 * so the caller must size it to the output ports first.
 */
#include "cpu/builtinimplementations.h"

#include "cpu/programbuilder.h"

#include <cstddef>

namespace orv::cpu {

namespace {

using Inputs = const std::vector<Value>&;
using Outputs = std::vector<Value>&;

// The vector forms of the GLSL bodies: an operation per component.

Value perComponent(ProgramBuilder& b, OpCode code, const Value& lhs, const Value& rhs)
{
    // The result takes its size from `lhs`, and `rhs` must have at least as many components. Two
    // values of two components give two operations, x with x and y with y.
    Value result;
    for (std::size_t k = 0; k < lhs.size(); ++k)
        result.push_back(b.addOperation(code, {lhs[k], rhs[k]}));
    return result;
}

// Reads only the first component of `scalar` and pairs it with every component of `v`, so a `v` of
// three components adds three Mul operations. The scalar comes first here, whereas the scale types
// list it as their second port; their entries therefore pass in[1] before in[0].
Value scaled(ProgramBuilder& b, const Value& scalar, const Value& v)
{
    Value result;
    for (const Operand& component : v)
        result.push_back(b.addOperation(OpCode::Mul, {scalar[0], component}));
    return result;
}

// Wraps one operand as a Value of one component, the form that a port of width 1 needs.
Value single(Operand operand) { return {operand}; }

// The argument orders are those of the GLSL body texts; several differ from
// the catalogue's port order (step and smoothstep take the value last, the
// fractals take the seed last).
const std::vector<BuiltinImplementation>& table()
{
    // Built on the first call and constant from then on, so pointers to its entries stay valid for
    // later callers. In each entry, the indices into `in` and `out` follow the port lists beside
    // them: reordering ports means changing the function too.
    static const std::vector<BuiltinImplementation> implementations = {
        // Scalar types.
        {"constant1", {{"value", 1}}, {{"value", 1}}, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
        {"add1", {{"lhs", 1}, {"rhs", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
        {"sub1", {{"lhs", 1}, {"rhs", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
        {"mul1", {{"lhs", 1}, {"rhs", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
        {"mod", {{"dividend", 1}, {"divisor", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mod, in[0], in[1]); }},
        {"abs", {{"source", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = single(b.addOperation(OpCode::Abs, {in[0][0]})); }},
        {"min", {{"a", 1}, {"b", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Min, in[0], in[1]); }},
        {"max", {{"a", 1}, {"b", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Max, in[0], in[1]); }},
        {"clamp", {{"x", 1}, {"min", 1}, {"max", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // Here the port order and the operation's order agree: x, min, max.
             out[0] = single(b.addOperation(OpCode::Clamp, {in[0][0], in[1][0], in[2][0]}));
         }},
        {"step", {{"value", 1}, {"edge", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // The ports are swapped: edge is port 1 but goes first. For value 0.7 and edge 0.5
             // the operation gets 0.5, 0.7 and gives 1; in port order it would give 0.
             out[0] = single(b.addOperation(OpCode::Step, {in[1][0], in[0][0]}));
         }},
        {"smoothstep", {{"value", 1}, {"minedge", 1}, {"maxedge", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // Ports 1 and 2, the edges, move ahead of port 0, the value.
             out[0] = single(b.addOperation(OpCode::Smoothstep, {in[1][0], in[2][0], in[0][0]}));
         }},
        {"mix", {{"x", 1}, {"y", 1}, {"a", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // The blend factor `a` is last in both orders, so nothing moves.
             out[0] = single(b.addOperation(OpCode::Mix, {in[0][0], in[1][0], in[2][0]}));
         }},

        // Two-dimensional types and the noise generators.
        {"constant2", {{"value", 2}}, {{"value", 2}}, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
        {"add2", {{"lhs", 2}, {"rhs", 2}}, {{"result", 2}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Add, in[0], in[1]); }},
        {"sub2", {{"lhs", 2}, {"rhs", 2}}, {{"result", 2}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Sub, in[0], in[1]); }},
        {"mul2", {{"lhs", 2}, {"rhs", 2}}, {{"result", 2}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = perComponent(b, OpCode::Mul, in[0], in[1]); }},
        {"scale2", {{"v", 2}, {"scalar", 1}}, {{"result", 2}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},
        {"demux2", {{"m", 2}}, {{"x", 1}, {"y", 1}},
         [](ProgramBuilder&, Inputs in, Outputs out) {
             // Adds no operation: each output refers to the same operand as the matching component
             // of the input.
             out[0] = single(in[0][0]);
             out[1] = single(in[0][1]);
         }},
        {"mux2", {{"x", 1}, {"y", 1}}, {{"m", 2}},
         [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0]}; }},
        {"noise2", {{"pos", 2}, {"seed", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // The position is split into two arguments, so two ports become the three arguments
             // x, y and seed that runNoise reads.
             out[0] = single(b.addOperation(OpCode::Noise, {in[0][0], in[0][1], in[1][0]}));
         }},
        {"fbm2", {{"pos", 2}, {"seed", 1}, {"octaves", 1}, {"lacunarity", 1}, {"gain", 1}}, {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // The seed moves from port 1 to argument 5, which puts octaves, lacunarity and gain
             // at arguments 2 to 4. The block runner looks for them there when it decides whether
             // a whole block can share one octave loop.
             out[0] = single(b.addOperation(OpCode::Fbm, {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[1][0]}));
         }},
        {"ridgedmultifractal",
         {{"pos", 2}, {"seed", 1}, {"octaves", 1}, {"lacunarity", 1}, {"h", 1}, {"offset", 1}, {"gain", 1}},
         {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // Seven ports become eight arguments: the position gives two, and the seed moves from
             // port 1 to the end, argument 7. Offset and gain land at 5 and 6.
             out[0] = single(b.addOperation(OpCode::RidgedMultifractal, {in[0][0], in[0][1], in[2][0], in[3][0],
                                                                         in[4][0], in[5][0], in[6][0], in[1][0]}));
         }},
        {"hybridmultifractal", {{"pos", 2}, {"seed", 1}, {"octaves", 1}, {"lacunarity", 1}, {"h", 1}, {"offset", 1}},
         {{"result", 1}},
         [](ProgramBuilder& b, Inputs in, Outputs out) {
             // The same layout without a gain, so the seed is argument 6. A change of order here
             // must be matched in runHybridMultifractal, which reads its arguments by index.
             out[0] = single(b.addOperation(OpCode::HybridMultifractal,
                                            {in[0][0], in[0][1], in[2][0], in[3][0], in[4][0], in[5][0], in[1][0]}));
         }},

        // Three- and four-dimensional types.
        {"constant3", {{"value", 3}}, {{"value", 3}}, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
        {"demux3", {{"m", 3}}, {{"x", 1}, {"y", 1}, {"z", 1}},
         [](ProgramBuilder&, Inputs in, Outputs out) {
             // One output port per component, in order; the bound has to equal both the width of
             // `m` and the number of output ports.
             for (std::size_t k = 0; k < 3; ++k)
                 out[k] = single(in[0][k]);
         }},
        {"mux3", {{"x", 1}, {"y", 1}, {"z", 1}}, {{"m", 3}},
         [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0]}; }},
        {"scale3", {{"v", 3}, {"scalar", 1}}, {{"result", 3}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},
        {"constant4", {{"value", 4}}, {{"value", 4}}, [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = in[0]; }},
        {"demux4", {{"m", 4}}, {{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}},
         [](ProgramBuilder&, Inputs in, Outputs out) {
             for (std::size_t k = 0; k < 4; ++k)
                 out[k] = single(in[0][k]);
         }},
        {"mux4", {{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}}, {{"m", 4}},
         [](ProgramBuilder&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0], in[3][0]}; }},
        {"scale4", {{"v", 4}, {"scalar", 1}}, {{"result", 4}},
         [](ProgramBuilder& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1], in[0]); }},
    };
    return implementations;
}

} // namespace

const std::vector<BuiltinImplementation>& getBuiltinImplementations() { return table(); }

// The match is exact, and a name that is not in the table gives null, which callers must check
// for. The result points into the table, so the caller does not own it.
const BuiltinImplementation* findBuiltinImplementation(const std::string& typeName)
{
    // A linear search in table order: were a name listed twice, the first entry would win.
    for (const BuiltinImplementation& implementation : table()) {
        if (typeName == implementation.typeName)
            return &implementation;
    }
    return nullptr;
}

} // namespace orv::cpu
