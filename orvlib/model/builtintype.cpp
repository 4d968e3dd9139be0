#include "model/builtintype.h"

namespace orv {

namespace {

using B = BuiltinType;
constexpr BuiltinGeneration kOriginal = BuiltinGeneration::Original;
constexpr BuiltinGeneration kLater = BuiltinGeneration::Later;

/// The catalogue, in identity order: port names are the identifiers of the
/// back ends' texts, and input order is the order of a module's input links.
constexpr std::array<BuiltinDefinition, kBuiltinTypeCount> kCatalogue = {{
    // Scalar types.
    {B::Constant1, "constant1", "a constant value", {{"value", 1, 0}}, {{"value", 1}}, kOriginal},
    {B::Add1, "add1", "result = lhs + rhs", {{"lhs", 1, 0}, {"rhs", 1, 0}}, {{"result", 1}}, kOriginal},
    {B::Sub1, "sub1", "result = lhs - rhs", {{"lhs", 1, 0}, {"rhs", 1, 0}}, {{"result", 1}}, kOriginal},
    {B::Mul1, "mul1", "result = lhs * rhs", {{"lhs", 1, 1}, {"rhs", 1, 1}}, {{"result", 1}}, kOriginal},
    {B::Mod, "mod", "modulo operator. result = dividend mod divisor", {{"dividend", 1, 0}, {"divisor", 1, 1}},
     {{"result", 1}}, kOriginal},
    {B::Abs, "abs", "absolute value", {{"source", 1, 0}}, {{"result", 1}}, kOriginal},
    {B::Min, "min", "minimum of two values", {{"a", 1, 0}, {"b", 1, 0}}, {{"result", 1}}, kOriginal},
    {B::Max, "max", "maximum of two values", {{"a", 1, 0}, {"b", 1, 0}}, {{"result", 1}}, kOriginal},
    {B::Clamp, "clamp", "clamp a value between two extremes", {{"x", 1, 0}, {"min", 1, 0}, {"max", 1, 1}},
     {{"result", 1}}, kOriginal},
    {B::Step, "step", "result = 0 for x < edge, otherwise result = 1", {{"value", 1, 0}, {"edge", 1, 0}},
     {{"result", 1}}, kOriginal},
    {B::Smoothstep, "smoothstep", "Hermite interpolation between 0 and 1 when value is between minedge and maxedge",
     {{"value", 1, 0}, {"minedge", 1, 0}, {"maxedge", 1, 1}}, {{"result", 1}}, kOriginal},
    {B::Mix, "mix", "result = (1-a)*x + a*y", {{"x", 1, 0}, {"y", 1, 0}, {"a", 1, 0}}, {{"result", 1}}, kOriginal},

    // Two-dimensional types and the noise generators.
    {B::Constant2, "constant2", "a constant 2d vector value", {{"value", 2, 0}}, {{"value", 2}}, kOriginal},
    {B::Add2, "add2", "result = lhs + rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}, kOriginal},
    {B::Sub2, "sub2", "result = lhs - rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}, kOriginal},
    {B::Mul2, "mul2", "result = lhs * rhs", {{"lhs", 2, 0}, {"rhs", 2, 0}}, {{"result", 2}}, kOriginal},
    {B::Scale2, "scale2", "multiplies a 2D vector by a scalar. result = scalar * v", {{"v", 2, 0}, {"scalar", 1, 1}},
     {{"result", 2}}, kOriginal},
    {B::Demux2, "demux2", "demultiplexes a 2D vector to two 1D vectors", {{"m", 2, 0}}, {{"x", 1}, {"y", 1}},
     kOriginal},
    {B::Mux2, "mux2", "multiplexes two 1D vectors into a 2D vector", {{"x", 1, 0}, {"y", 1, 0}}, {{"m", 2}},
     kOriginal},
    {B::Noise2, "noise2", "2D noise (implementation defined)", {{"pos", 2, 0}, {"seed", 1, 0}}, {{"result", 1}},
     kOriginal},
    {B::Fbm2, "fbm2", "fractional brownian motion",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}}, {{"result", 1}},
     kOriginal},
    {B::RidgedMultifractal, "ridgedmultifractal", "Specialized version of fBm to create a ridge-like landscape",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"h", 1, 1}, {"offset", 1, 1},
      {"gain", 1, 2}},
     {{"result", 1}}, kOriginal},
    {B::HybridMultifractal, "hybridmultifractal",
     "Specialized version of fBm to create a create a terrain with rough mountains and smooth valleys",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"h", 1, 0.25f}, {"offset", 1, 0.7f}},
     {{"result", 1}}, kOriginal},

    // Three- and four-dimensional types.
    {B::Constant3, "constant3", "a constant 3d vector value", {{"value", 3, 0}}, {{"value", 3}}, kOriginal},
    {B::Demux3, "demux3", "demultiplexes a 3D vector to three 1D vectors", {{"m", 3, 0}},
     {{"x", 1}, {"y", 1}, {"z", 1}}, kOriginal},
    {B::Mux3, "mux3", "multiplexes three 1D vectors into a 3D vector", {{"x", 1, 0}, {"y", 1, 0}, {"z", 1, 0}},
     {{"m", 3}}, kOriginal},
    {B::Scale3, "scale3", "multiplies a 3D vector by a scalar. result = scalar * v", {{"v", 3, 0}, {"scalar", 1, 1}},
     {{"result", 3}}, kOriginal},
    {B::Constant4, "constant4", "a constant 4d vector value", {{"value", 4, 0}}, {{"value", 4}}, kOriginal},
    {B::Demux4, "demux4", "demultiplexes a 4D vector to four 1D vectors", {{"m", 4, 0}},
     {{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}}, kOriginal},
    {B::Mux4, "mux4", "multiplexes four 1D vectors into a 4D vector",
     {{"x", 1, 0}, {"y", 1, 0}, {"z", 1, 0}, {"w", 1, 0}}, {{"m", 4}}, kOriginal},
    {B::Scale4, "scale4", "multiplies a 4D vector by a scalar. result = scalar * v", {{"v", 4, 0}, {"scalar", 1, 1}},
     {{"result", 4}}, kOriginal},

    // Later built-ins.
    {B::Add3, "add3", "result = lhs + rhs", {{"lhs", 3, 0}, {"rhs", 3, 0}}, {{"result", 3}}, kLater},
    {B::Sub3, "sub3", "result = lhs - rhs", {{"lhs", 3, 0}, {"rhs", 3, 0}}, {{"result", 3}}, kLater},
    {B::Mul3, "mul3", "result = lhs * rhs", {{"lhs", 3, 0}, {"rhs", 3, 0}}, {{"result", 3}}, kLater},
    {B::Cellular2, "cellular2",
     "Worley noise: f1 and f2 are the distances to the nearest and second nearest feature point, one per unit "
     "cell at its centre moved by up to jitter/2 on each axis (0: a regular grid)",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"jitter", 1, 1}}, {{"f1", 1}, {"f2", 1}}, kLater},
    {B::Noise3, "noise3", "3D simplex noise", {{"pos", 3, 0}, {"seed", 1, 0}}, {{"result", 1}}, kLater},
    {B::Billow2, "billow2", "fractional brownian motion of 2|noise| - 1 per octave: billowy, rounded hills",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 1}}, kLater},
    {B::Turbulence2, "turbulence2", "fractional brownian motion of |noise| per octave: sharp creases",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 1}}, kLater},
    {B::Warp2, "warp2",
     "domain warp: result = pos + amount * (fbm(pos, seed), fbm(pos + (5.2, 1.3), seed + 1)), the fbm of fbm2",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"amount", 1, 1}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 2}}, kLater},
}};

constexpr bool isWellFormed()
{
    for (std::size_t index = 0; index < kCatalogue.size(); ++index) {
        const BuiltinDefinition& definition = kCatalogue[index];
        if (builtinIndex(definition.identity) != index)
            return false;
        // A default other than 0 is a one-component value.
        for (const BuiltinInput& input : definition.inputs) {
            if (input.defaultValue != 0.0f && input.width != 1)
                return false;
        }
        // The original built-ins come first.
        if (index > 0 && definition.generation == kOriginal && kCatalogue[index - 1].generation == kLater)
            return false;
    }
    return true;
}

static_assert(isWellFormed(), "row i of the catalogue is the built-in of index i, with one-component defaults");

} // namespace

const std::array<BuiltinDefinition, kBuiltinTypeCount>& getBuiltinDefinitions()
{
    return kCatalogue;
}

const BuiltinDefinition& getBuiltinDefinition(BuiltinType type)
{
    return kCatalogue[builtinIndex(type)];
}

const BuiltinDefinition* findBuiltinDefinition(std::string_view name)
{
    for (const BuiltinDefinition& definition : kCatalogue) {
        if (name == definition.name)
            return &definition;
    }
    return nullptr;
}

bool yieldsToUserType(BuiltinType type)
{
    return getBuiltinDefinition(type).generation == BuiltinGeneration::Later;
}

} // namespace orv
