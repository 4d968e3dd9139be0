/*
 * Holds the constant table that describes the built-in module types and answers lookups in it by
 * index, by name and by generation. The table is fixed at compile time, and a check beside it
 * stops the build when a row is out of place. That check lets a lookup by identity be a plain
 * array access, while a lookup by name walks the rows. The accessors hand out references or
 * pointers into the one table, so nothing is copied and nobody has to free a result. No state
 * changes at run time, so the calls may come in any order.
 */
#include "model/builtintype.h"

namespace orv {

namespace {

using B = BuiltinType;
// A row reads identity, name, description, inputs, outputs, generation and, if wanted, an example;
// a row that ends at the generation gets the empty example of BuiltinDefinition. An input is
// written as name, width and default, an output as name and width. So {"rhs", 4, 1} in div4 is a
// four-component input whose components each start at 1, and {"lhs", 4, 0} is one that starts at
// zero. The fields are positional, so swapping width and default still compiles when both are
// whole numbers.
constexpr BuiltinGeneration kOriginal = BuiltinGeneration::Original;
// A row appended to the table has to carry this generation: the last row already does, and
// isWellFormed rejects an original row that follows a later one. It also makes yieldsToUserType
// true for the row, so a document that already defines a type of that name keeps its own.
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
    {B::Add4, "add4", "result = lhs + rhs", {{"lhs", 4, 0}, {"rhs", 4, 0}}, {{"result", 4}}, kLater,
     R"(lhs [1, 2, 3, 4] and rhs [10, 20, 30, 40] give [11, 22, 33, 44])"},
    {B::Sub4, "sub4", "result = lhs - rhs", {{"lhs", 4, 0}, {"rhs", 4, 0}}, {{"result", 4}}, kLater,
     R"(lhs [1, 2, 3, 4] and rhs [10, 20, 30, 40] give [-9, -18, -27, -36])"},
    {B::Mul4, "mul4", "result = lhs * rhs", {{"lhs", 4, 0}, {"rhs", 4, 0}}, {{"result", 4}}, kLater,
     R"(lhs [1, 2, 3, 4] and rhs [10, 20, 30, 40] give [10, 40, 90, 160])"},
    {B::Div1, "div1", "result = lhs / rhs, and 0 where rhs is 0", {{"lhs", 1, 0}, {"rhs", 1, 1}}, {{"result", 1}},
     kLater, R"(lhs 6 and rhs 3 give 2; lhs 6 and rhs 0 give 0)"},
    {B::Div2, "div2", "result = lhs / rhs per component, and 0 where rhs is 0", {{"lhs", 2, 0}, {"rhs", 2, 1}},
     {{"result", 2}}, kLater, R"(lhs [6, 1] and rhs [3, 0] give [2, 0])"},
    {B::Div3, "div3", "result = lhs / rhs per component, and 0 where rhs is 0", {{"lhs", 3, 0}, {"rhs", 3, 1}},
     {{"result", 3}}, kLater, R"(lhs [6, 1, 1] and rhs [3, 0, 4] give [2, 0, 0.25])"},
    {B::Div4, "div4", "result = lhs / rhs per component, and 0 where rhs is 0", {{"lhs", 4, 0}, {"rhs", 4, 1}},
     {{"result", 4}}, kLater, R"(lhs [6, 1, 1, 0] and rhs [3, 0, 4, 2] give [2, 0, 0.25, 0])"},
    {B::Pow, "pow", "result = sign(base) * abs(base)^exponent, and 0 where base is 0",
     {{"base", 1, 0}, {"exponent", 1, 1}}, {{"result", 1}}, kLater,
     R"(base 2 and exponent 10 give 1024; base -2 and exponent 2 give -4; base 0 and exponent -1 give 0)"},
    {B::Sqrt, "sqrt", "square root, and 0 for a negative source", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source 9 gives 3; source -4 gives 0)"},
    {B::Exp, "exp", "result = e^source", {{"source", 1, 0}}, {{"result", 1}}, kLater, R"(source 1 gives 2.7182817)"},
    {B::Log, "log", "natural logarithm, a source below 1.17549435e-38 (0, negatives) taken as 1.17549435e-38",
     {{"source", 1, 0}}, {{"result", 1}}, kLater, R"(source 1 gives 0; source 0 gives -87.33654)"},
    {B::Sin, "sin", "sine of an angle in radians", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source 1.5707964 (pi / 2) gives 1)"},
    {B::Cos, "cos", "cosine of an angle in radians", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source 3.1415927 (pi) gives -1)"},
    {B::Floor, "floor", "the largest integer not above source", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source -1.5 gives -2)"},
    {B::Ceil, "ceil", "the smallest integer not below source", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source -1.5 gives -1)"},
    {B::Fract, "fract", "result = source - floor(source)", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source -1.25 gives 0.75)"},
    {B::Sign, "sign", "-1, 0 or 1 for a negative, zero or positive source", {{"source", 1, 0}}, {{"result", 1}},
     kLater, R"(source -0.2 gives -1)"},
    {B::Negate, "negate", "result = -source", {{"source", 1, 0}}, {{"result", 1}}, kLater,
     R"(source 2 gives -2)"},
    {B::Length2, "length2", "the length of a 2D vector", {{"v", 2, 0}}, {{"result", 1}}, kLater,
     R"(v [3, 4] gives 5)"},
    {B::Distance2, "distance2", "the distance between two 2D points", {{"a", 2, 0}, {"b", 2, 0}}, {{"result", 1}},
     kLater, R"(a [1, 1] and b [4, 5] give 5)"},
    {B::Dot2, "dot2", "dot product of two 2D vectors", {{"a", 2, 0}, {"b", 2, 0}}, {{"result", 1}}, kLater,
     R"(a [1, 2] and b [3, 4] give 11)"},
    {B::Normalize2, "normalize2", "v scaled to length 1, and (0, 0) for the zero vector", {{"v", 2, 0}},
     {{"result", 2}}, kLater, R"(v [3, 4] gives [0.6, 0.8]; v [0, 0] gives [0, 0])"},
    {B::Rotate2, "rotate2", "v rotated counter-clockwise by angle, in radians", {{"v", 2, 0}, {"angle", 1, 0}},
     {{"result", 2}}, kLater, R"(v [1, 0] and angle 1.5707964 (pi / 2) give [0, 1], to float rounding)"},
    {B::Length3, "length3", "the length of a 3D vector", {{"v", 3, 0}}, {{"result", 1}}, kLater,
     R"(v [2, 3, 6] gives 7)"},
    {B::Dot3, "dot3", "dot product of two 3D vectors", {{"a", 3, 0}, {"b", 3, 0}}, {{"result", 1}}, kLater,
     R"(a [1, 2, 3] and b [4, 5, 6] give 32)"},
    {B::Terrace, "terrace",
     "value in flat levels 1/steps apart, each rising smoothly to the next over the last smoothness (0..1) of it",
     {{"value", 1, 0}, {"steps", 1, 4}, {"smoothness", 1, 0}}, {{"result", 1}}, kLater,
     R"(value 0.3 gives 0.25 (steps 4, smoothness 0); value 0.45, steps 4 and smoothness 0.5 give 0.412)"},
    {B::Remap, "remap", "value mapped linearly from [inmin, inmax] to [outmin, outmax], not clamped; outmin when "
     "inmin = inmax",
     {{"value", 1, 0}, {"inmin", 1, 0}, {"inmax", 1, 1}, {"outmin", 1, 0}, {"outmax", 1, 1}}, {{"result", 1}}, kLater,
     R"(value 0.5 from [-1, 1] to [0, 100] gives 75; value 2 gives 150)"},
    {B::Bias, "bias", "Schlick's bias curve over 0..1: value and bias clamped to 0..1, result 0.5 -> bias",
     {{"value", 1, 0}, {"bias", 1, 0.5f}}, {{"result", 1}}, kLater,
     R"(value 0.5 and bias 0.8 give 0.8; value 0.25 and bias 0.8 give 0.5714286)"},
    {B::Gain, "gain", "Perlin's gain over Schlick's bias, 0..1 to 0..1: an S-curve for gain above 0.5",
     {{"value", 1, 0}, {"gain", 1, 0.5f}}, {{"result", 1}}, kLater,
     R"(value 0.25 and gain 0.8 give 0.1; value 0.75 and gain 0.8 give 0.9)"},
    {B::Cellular2, "cellular2",
     "Worley noise: f1 and f2 are the distances to the nearest and second nearest feature point, one per unit "
     "cell at its centre moved by up to jitter/2 on each axis (0: a regular grid)",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"jitter", 1, 1}}, {{"f1", 1}, {"f2", 1}}, kLater,
     R"(pos [0.5, 0.5] and jitter 0 give f1 0 and f2 1: the centre of a cell of the regular grid)"},
    {B::Noise3, "noise3", "3D simplex noise", {{"pos", 3, 0}, {"seed", 1, 0}}, {{"result", 1}}, kLater,
     R"(pos [0.3, 0.7, 0.2] gives 0.2569)"},
    {B::Billow2, "billow2", "fractional brownian motion of 2|noise| - 1 per octave: billowy, rounded hills",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 1}}, kLater, R"(pos [0, 0], where the noise is 0, and octaves 1 give -1)"},
    {B::Turbulence2, "turbulence2", "fractional brownian motion of |noise| per octave: sharp creases",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 1}}, kLater, R"(pos [0, 0], where the noise is 0, gives 0)"},
    {B::Warp2, "warp2",
     "domain warp: result = pos + amount * (fbm(pos, seed), fbm(pos + (5.2, 1.3), seed + 1)), the fbm of fbm2",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"amount", 1, 1}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}},
     {{"result", 2}}, kLater, R"(amount 0 gives pos itself)"},
    {B::ErodedFbm2, "erodedfbm2",
     "fractional brownian motion whose octaves are damped where the earlier ones are steep: per octave, slope += "
     "the noise's gradient, result += amplitude * noise / (1 + max(strength, 0) * dot(slope, slope)); eroded-looking "
     "ridges and valleys",
     {{"pos", 2, 0}, {"seed", 1, 0}, {"octaves", 1, 10}, {"lacunarity", 1, 2}, {"gain", 1, 0.5f}, {"strength", 1, 1}},
     {{"result", 1}}, kLater, R"(strength 0 gives fbm2 of the same inputs; pos [0, 0], where the noise is 0, gives 0)"},
}};

// Checks the two rules of row order that the lookups and the header promise: each row sits at the
// index of its identity, and no original row follows a later one. It covers nothing else, so a
// repeated name, a wrong width or a port missing from a row passes unnoticed. It is constexpr
// because the static_assert below evaluates it during compilation; whatever is added to it must be
// usable in a constant expression too.
constexpr bool isWellFormed()
{
    // The array has exactly kBuiltinTypeCount elements, so this loop also visits elements for
    // which no row was written. A surplus row does not get this far, since the array's initializer
    // then fails to compile.
    for (std::size_t index = 0; index < kCatalogue.size(); ++index) {
        const BuiltinDefinition& definition = kCatalogue[index];
        // Two swapped rows fail here, and so does an enumerator without a row. A row forgotten in
        // the middle shifts the following ones up: without the row of Add3, index 31, the row of
        // Sub3 would stand at 31 while its identity gives 32. A row forgotten at the end leaves a
        // zero-filled last element, whose identity is Constant1, so index 0 is compared with 68.
        if (builtinIndex(definition.identity) != index)
            return false;
        // The original built-ins come first.
        if (index > 0 && definition.generation == kOriginal && kCatalogue[index - 1].generation == kLater)
            return false;
    }
    return true;
}

// Without this guarantee getBuiltinDefinition could silently return the row of another type. When
// it fires, compare the order of the rows with the order of the enumerators in BuiltinType, then
// look for an original row among the later ones.
static_assert(isWellFormed(), "row i of the catalogue is the built-in of index i");

} // namespace

// Returns the table itself, in the order createBuiltinTypes follows to build the module types. The
// table is constant-initialized and lives as long as the program, so the reference stays valid and
// can be used even while other static objects are being initialized.
const std::array<BuiltinDefinition, kBuiltinTypeCount>& getBuiltinDefinitions()
{
    return kCatalogue;
}

// Takes constant time, since the identity is itself the position of the row. The argument must be
// one of the enumerators: the array access has no range check, so a number cast to BuiltinType has
// to be below kBuiltinTypeCount beforehand.
const BuiltinDefinition& getBuiltinDefinition(BuiltinType type)
{
    return kCatalogue[builtinIndex(type)];
}

// Goes through the rows in order and returns the first whose name is equal, so a miss costs one
// comparison per row. The names in the table are distinct, but no check enforces it; a second row
// with an existing name would never be found here, though getBuiltinDefinition would still reach
// it. The result points into the table and stays valid for the whole run.
const BuiltinDefinition* findBuiltinDefinition(std::string_view name)
{
    for (const BuiltinDefinition& definition : kCatalogue) {
        // Compares whole names and minds case: "add1" matches, while "add" and "Add1" do not. The
        // name is a string_view, so it may be a slice of a longer text without a terminating null.
        if (name == definition.name)
            return &definition;
    }
    // An unknown name is an ordinary outcome, and so is an empty one, as no row has an empty name.
    // Callers have to test for null before reading the row.
    return nullptr;
}

// Decides by the generation of the row alone: false for Add1, true for Add3. It does not look
// whether a user type of that name exists; that is for the caller to find out.
bool yieldsToUserType(BuiltinType type)
{
    return getBuiltinDefinition(type).generation == BuiltinGeneration::Later;
}

} // namespace orv
