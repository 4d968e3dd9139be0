/*
 * Builds the primitive module types from a table of names, descriptions and ports. The table is
 * made afresh on each call, createType turns one row into a ModuleType with its ports in row
 * order, and createBuiltinTypes collects the results in table order. Nothing is kept between
 * calls, so each caller owns a separate set. A row's inputs end up as the ports whose defaults the
 * input links of a module start from.
 */
#include "model/builtintypes.h"

#include "model/moduletype.h"

#include <vector>

namespace orv {

namespace {

/// An input declared by dimension alone when its default is 0 (the zero value
/// of that dimension), else by its single-number default of dimension 1.
struct InputEntry {
    const char* name;
    // Read only when the default is 0; a non-zero default brings its own dimension of 1.
    unsigned dimension;
    float defaultValue;
};

// Outputs carry no default, so a dimension is all that describes their signal.
struct OutputEntry {
    const char* name;
    unsigned dimension;
};

// The name and description point to string literals, which outlive any table. The port lists vary
// in length, from one input for abs to seven for ridgedmultifractal.
struct TypeEntry {
    const char* name;
    const char* description;
    std::vector<InputEntry> inputs;
    std::vector<OutputEntry> outputs;
};

/// The catalogue, in its binding order: port names are the identifiers of the
/// GLSL texts, and input order is the order of a module's input links.
std::vector<TypeEntry> catalogue()
{
    // Each input reads as name, dimension, default. The default is what an unlinked input
    // supplies: the divisor of mod is {"divisor", 1, 1}, so a module with nothing linked there
    // divides by 1 and not by 0. In the same way clamp and smoothstep start with the range 0 to 1,
    // and scale2 leaves its vector as it is.
    return {
        // Scalar types.
        {"constant1", "a constant value", {{"value", 1, 0}}, {{"value", 1}}},
        {"add1", "result = lhs + rhs", {{"lhs", 1, 0}, {"rhs", 1, 0}}, {{"result", 1}}},
        {"sub1", "result = lhs - rhs", {{"lhs", 1, 0}, {"rhs", 1, 0}}, {{"result", 1}}},
        {"mul1", "result = lhs * rhs", {{"lhs", 1, 1}, {"rhs", 1, 1}}, {{"result", 1}}},
        {"mod", "modulo operator. result = dividend mod divisor", {{"dividend", 1, 0}, {"divisor", 1, 1}},
         {{"result", 1}}},
        {"abs", "absolute value", {{"source", 1, 0}}, {{"result", 1}}},
        {"min", "minimum of two values", {{"a", 1, 0}, {"b", 1, 0}}, {{"result", 1}}},
        {"max", "maximum of two values", {{"a", 1, 0}, {"b", 1, 0}}, {{"result", 1}}},
        {"clamp", "clamp a value between two extremes", {{"x", 1, 0}, {"min", 1, 0}, {"max", 1, 1}},
         {{"result", 1}}},
        {"step", "result = 0 for x < edge, otherwise result = 1", {{"value", 1, 0}, {"edge", 1, 0}},
         {{"result", 1}}},
        {"smoothstep", "Hermite interpolation between 0 and 1 when value is between minedge and maxedge",
         {{"value", 1, 0}, {"minedge", 1, 0}, {"maxedge", 1, 1}}, {{"result", 1}}},
        {"mix", "result = (1-a)*x + a*y", {{"x", 1, 0}, {"y", 1, 0}, {"a", 1, 0}}, {{"result", 1}}},

        // Two-dimensional types and the noise generators.
        {"constant2", "a constant 2d vector value", {{"value", 2, 0}}, {{"value", 2}}},
        {"add2", "result = lhs + rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}},
        {"sub2", "result = lhs - rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}},
        {"mul2", "result = lhs * rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}},
        {"scale2", "multiplies a 2D vector by a scalar. result = scalar * v", {{"v", 2, 0}, {"scalar", 1, 1}},
         {{"result", 2}}},
        {"demux2", "demultiplexes a 2D vector to two 1D vectors", {{"m", 2, 0}}, {{"x", 1}, {"y", 1}}},
        {"mux2", "multiplexes two 1D vectors into a 2D vector", {{"x", 1, 0}, {"y", 1, 0}}, {{"m", 2}}},
        {"noise2", "2D noise (implementation defined)", {{"pos", 2, 0}, {"seed", 1, 0}}, {{"result", 1}}},
        {"fbm2", "fractional brownian motion",
         {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
         {{"result", 1}}},
        {"ridgedmultifractal", "Specialized version of fBm to create a ridge-like landscape",
         {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"h", 1, 1}, {"offset", 1, 1},
          {"gain", 1, 2}},
         {{"result", 1}}},
        {"hybridmultifractal",
         "Specialized version of fBm to create a create a terrain with rough mountains and smooth valleys",
         {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"h", 1, 0.25f},
          {"offset", 1, 0.7f}},
         {{"result", 1}}},

        // Three- and four-dimensional types.
        {"constant3", "a constant 3d vector value", {{"value", 3, 0}}, {{"value", 3}}},
        {"demux3", "demultiplexes a 3D vector to three 1D vectors", {{"m", 3, 0}}, {{"x", 1}, {"y", 1}, {"z", 1}}},
        {"mux3", "multiplexes three 1D vectors into a 3D vector", {{"x", 1, 0}, {"y", 1, 0}, {"z", 1, 0}},
         {{"m", 3}}},
        {"scale3", "multiplies a 3D vector by a scalar. result = scalar * v", {{"v", 3, 0}, {"scalar", 1, 1}},
         {{"result", 3}}},
        {"constant4", "a constant 4d vector value", {{"value", 4, 0}}, {{"value", 4}}},
        {"demux4", "demultiplexes a 4D vector to four 1D vectors", {{"m", 4, 0}},
         {{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}}},
        {"mux4", "multiplexes four 1D vectors into a 4D vector",
         {{"x", 1, 0}, {"y", 1, 0}, {"z", 1, 0}, {"w", 1, 0}}, {{"m", 4}}},
        {"scale4", "multiplies a 4D vector by a scalar. result = scalar * v", {{"v", 4, 0}, {"scalar", 1, 1}},
         {{"result", 4}}},
    };
}

// Turns a row into a type by adding ports one at a time, so their order in the row becomes their
// order in the type. For fbm2, pos is added as SignalType(2) and seed as SignalType(1), while
// octaves, lacunarity and gain are added as the values 10, 2 and 0.5.
std::unique_ptr<ModuleType> createType(const TypeEntry& entry)
{
    auto type = std::make_unique<ModuleType>(entry.name, ModuleType::Kind::Primitive, entry.description);
    for (const InputEntry& input : entry.inputs) {
        // An exact comparison is enough, because the defaults are written as literals in the table
        // and never computed.
        if (input.defaultValue == 0.0f) {
            type->addInput(input.name, SignalType(input.dimension));
        } else {
            // The row's dimension is not consulted here. A row such as {"v", 2, 1} would therefore
            // not give a two-component port, so non-zero defaults belong only on rows of dimension
            // 1.
            type->addInput(input.name, SignalValue(input.defaultValue));
        }
    }
    for (const OutputEntry& output : entry.outputs) {
        type->addOutput(output.name, SignalType(output.dimension));
    }
    return type;
}

} // namespace

std::vector<std::unique_ptr<ModuleType>> createBuiltinTypes()
{
    std::vector<std::unique_ptr<ModuleType>> types;
    // The temporary table lives until the loop ends, so the reference to each row stays valid
    // while its type is built.
    for (const TypeEntry& entry : catalogue()) {
        types.push_back(createType(entry));
    }
    return types;
}

} // namespace orv
