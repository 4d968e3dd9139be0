/*
 * Turns the modules of a graph into GLSL by looking up a fixed body text for each built-in. The
 * constructor picks the texts for the target and, when the shader's library has a prefix, replaces
 * those that call the library by prefixed copies that the generator keeps. getModuleGenerator then
 * chooses a body for each module, with the derivative rule added when derivatives are carried, and
 * leaves types it has no text for to InlineGenerator. Apart from that, free functions read the
 * same tables to tell which functions the built-ins call and which optional library parts a set of
 * modules needs.
 */
#include "glsl/glslgenerator.h"

#include "glsl/glslderivatives.h"

#include "codegen/librarycalls.h"
#include "codegen/concretemodulegenerator.h"
#include "codegen/derivativebodygenerator.h"
#include "codegen/usedtypes.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/textwriter.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/builtintype.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/signaltype.h"
#include "optional.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace orv::glsl {

namespace {

using codegen::addCalledNames;
using codegen::findLibraryName;
using codegen::prefixLibraryCall;

// One built-in's GLSL. A text may declare locals besides its outputs, and the derivative rules
// read these, so their names matter beyond the row. In the Sin row a source of 7 gives turns =
// floor(1.114 + 0.5) = 1 and an angle of 7 - 6.28125 - 0.0019353072 = 0.7168146928; the turn is
// taken off in two steps, the larger first, to lose less precision than one rounded constant
// would.
struct Body {
    BuiltinType identity;
    std::string_view text;
    /// The text for es300 where it differs; empty for the same text.
    std::string_view es300Text = {};
    /// Whether the text's first line assigns the result of a noise library
    /// function: a prefix goes in front of its name, after kLibraryCall.
    bool callsLibrary = false;
    /// The part of the library that the text calls, when only the shaders
    /// that call it have it.
    optional<LibraryPart> part = nullopt;
};

// Lets a row of the table say what its fourth value means, where a bare `true` would not.
constexpr bool kCallsLibrary = true;

using B = BuiltinType;

// One row per built-in, at the built-in's index. A body reads its inputs and
// writes its outputs as local variables named after the ports.
constexpr std::array<Body, kBuiltinTypeCount> kBodies = {{
    {B::Constant1, "//empty body\n"},
    {B::Add1, "float result = lhs + rhs;\n"},
    {B::Sub1, "float result = lhs - rhs;\n"},
    {B::Mul1, "float result = lhs * rhs;\n"},
    {B::Mod, "float result = mod(dividend, divisor);\n"},
    {B::Abs, "float result = abs(source);\n"},
    {B::Min, "float result = min(a, b);\n"},
    {B::Max, "float result = max(a, b);\n"},
    {B::Clamp, "float result = clamp(x, min, max);\n"},
    {B::Step, "float result = step(edge, value);\n"},
    {B::Smoothstep, "float result = smoothstep(minedge, maxedge, value);\n"},
    {B::Mix, "float result = mix(x, y, a);\n"},
    {B::Constant2, "//empty body\n"},
    {B::Add2, "vec2 result = lhs + rhs;\n"},
    {B::Sub2, "vec2 result = lhs - rhs;\n"},
    {B::Mul2, "vec2 result = lhs * rhs;\n"},
    {B::Scale2, "vec2 result = scalar * v;\n"},
    {B::Demux2, "float x = m.x;\nfloat y = m.y;\n"},
    {B::Mux2, "vec2 m = vec2(x, y);\n"},
    {B::Noise2, "float result = snoise(pos, seed);\n", {}, kCallsLibrary},
    {B::Fbm2, "float result = fbm2d(pos, octaves, lacunarity, gain, seed);\n", {}, kCallsLibrary},
    {B::RidgedMultifractal, "float result = ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed);\n", {},
     kCallsLibrary},
    {B::HybridMultifractal, "float result = hybridmultifractal(pos, octaves, lacunarity, h, offset, seed);\n", {},
     kCallsLibrary},
    {B::Constant3, "//empty body\n"},
    {B::Demux3, "float x = m.x;\nfloat y = m.y;\nfloat z = m.z;\n"},
    {B::Mux3, "vec3 m = vec3(x, y, z);\n"},
    {B::Scale3, "vec3 result = scalar * v;\n"},
    {B::Constant4, "//empty body\n"},
    {B::Demux4, "float x = m.x;\nfloat y = m.y;\nfloat z = m.z;\nfloat w = m.w;\n"},
    {B::Mux4, "vec4 m = vec4(x, y, z, w);\n"},
    {B::Scale4, "vec4 result = scalar * v;\n"},
    {B::Add3, "vec3 result = lhs + rhs;\n"},
    {B::Sub3, "vec3 result = lhs - rhs;\n"},
    {B::Mul3, "vec3 result = lhs * rhs;\n"},
    {B::Add4, "vec4 result = lhs + rhs;\n"},
    {B::Sub4, "vec4 result = lhs - rhs;\n"},
    {B::Mul4, "vec4 result = lhs * rhs;\n"},
    // What GLSL leaves undefined is spelt out, as cpu::defined computes it: a
    // magnitude below the smallest normal float counts as 0.
    {B::Div1, "float result = abs(rhs) < 1.17549435e-38 ? 0.0 : lhs / rhs;\n"},
    {B::Div2, "vec2 result = vec2(abs(rhs.x) < 1.17549435e-38 ? 0.0 : lhs.x / rhs.x,\n"
              "                   abs(rhs.y) < 1.17549435e-38 ? 0.0 : lhs.y / rhs.y);\n"},
    {B::Div3, "vec3 result = vec3(abs(rhs.x) < 1.17549435e-38 ? 0.0 : lhs.x / rhs.x,\n"
              "                   abs(rhs.y) < 1.17549435e-38 ? 0.0 : lhs.y / rhs.y,\n"
              "                   abs(rhs.z) < 1.17549435e-38 ? 0.0 : lhs.z / rhs.z);\n"},
    {B::Div4, "vec4 result = vec4(abs(rhs.x) < 1.17549435e-38 ? 0.0 : lhs.x / rhs.x,\n"
              "                   abs(rhs.y) < 1.17549435e-38 ? 0.0 : lhs.y / rhs.y,\n"
              "                   abs(rhs.z) < 1.17549435e-38 ? 0.0 : lhs.z / rhs.z,\n"
              "                   abs(rhs.w) < 1.17549435e-38 ? 0.0 : lhs.w / rhs.w);\n"},
    {B::Pow, "float magnitude = abs(base);\n"
             "float power = pow(magnitude, exponent);\n"
             "float result = magnitude < 1.17549435e-38 ? 0.0 : (base < 0.0 ? -power : power);\n"},
    {B::Sqrt, "float result = sqrt(max(source, 0.0));\n"},
    {B::Exp, "float result = exp(source);\n"},
    {B::Log, "float result = log(max(source, 1.17549435e-38));\n"},
    // Less the whole turns nearest to the angle, which every GPU then takes alike.
    {B::Sin, "float turns = floor(source * 0.15915494 + 0.5);\n"
             "float result = sin(source - turns * 6.28125 - turns * 0.0019353072);\n"},
    {B::Cos, "float turns = floor(source * 0.15915494 + 0.5);\n"
             "float result = cos(source - turns * 6.28125 - turns * 0.0019353072);\n"},
    {B::Floor, "float result = floor(source);\n"},
    {B::Ceil, "float result = ceil(source);\n"},
    {B::Fract, "float result = source - floor(source);\n"},
    {B::Sign, "float result = sign(source);\n"},
    {B::Negate, "float result = -source;\n"},
    {B::Length2, "float result = length(v);\n"},
    {B::Distance2, "float result = distance(a, b);\n"},
    {B::Dot2, "float result = dot(a, b);\n"},
    {B::Normalize2, "float lengthSquared = dot(v, v);\n"
                    "vec2 result = lengthSquared < 1.17549435e-38 ? vec2(0.0) : v / sqrt(lengthSquared);\n"},
    {B::Rotate2, "float turns = floor(angle * 0.15915494 + 0.5);\n"
                 "float reduced = angle - turns * 6.28125 - turns * 0.0019353072;\n"
                 "float c = cos(reduced);\n"
                 "float s = sin(reduced);\n"
                 "vec2 result = vec2(v.x * c - v.y * s, v.x * s + v.y * c);\n"},
    {B::Length3, "float result = length(v);\n"},
    {B::Dot3, "float result = dot(a, b);\n"},
    {B::Terrace, "float scaled = value * steps;\n"
                 "float level = floor(scaled);\n"
                 "float width = clamp(smoothness, 0.0, 1.0);\n"
                 "float rise = width < 1.17549435e-38 ? 0.0 "
                 ": clamp((scaled - level - (1.0 - width)) / width, 0.0, 1.0);\n"
                 "float result = steps < 1.17549435e-38 ? value "
                 ": (level + rise * rise * (3.0 - 2.0 * rise)) / steps;\n"},
    {B::Remap, "float range = inmax - inmin;\n"
               "float t = abs(range) < 1.17549435e-38 ? 0.0 : (value - inmin) / range;\n"
               "float result = outmin + t * (outmax - outmin);\n"},
    {B::Bias, "float t = clamp(value, 0.0, 1.0);\n"
              "float b = clamp(bias, 0.0, 1.0);\n"
              "float denominator = (1.0 - 2.0 * b) * (1.0 - t) + b;\n"
              "float result = denominator < 1.17549435e-38 ? t : t * b / denominator;\n"},
    {B::Gain, "float t = clamp(value, 0.0, 1.0);\n"
              "float b = 1.0 - clamp(gain, 0.0, 1.0);\n"
              "bool lower = t < 0.5;\n"
              "float x = lower ? 2.0 * t : 2.0 - 2.0 * t;\n"
              "float denominator = (1.0 - 2.0 * b) * (1.0 - x) + b;\n"
              "float biased = denominator < 1.17549435e-38 ? x : x * b / denominator;\n"
              "float result = lower ? 0.5 * biased : 1.0 - 0.5 * biased;\n"},
    {B::Cellular2, "vec2 distances = cellular2d(pos, jitter, seed);\nfloat f1 = distances.x;\nfloat f2 = distances.y;\n",
     {}, kCallsLibrary, LibraryPart::Cellular2d},
    {B::Noise3, "float result = snoise3d(pos, seed);\n", {}, kCallsLibrary, LibraryPart::Simplex3d},
    {B::Billow2, "float result = billow2d(pos, octaves, lacunarity, gain, seed);\n", {}, kCallsLibrary,
     LibraryPart::Billow2d},
    {B::Turbulence2, "float result = turbulence2d(pos, octaves, lacunarity, gain, seed);\n", {}, kCallsLibrary,
     LibraryPart::Turbulence2d},
    {B::Warp2, "vec2 result = warp2d(pos, octaves, lacunarity, gain, amount, seed);\n", {}, kCallsLibrary,
     LibraryPart::Warp2d},
    {B::ErodedFbm2, "float result = erodedfbm2d(pos, octaves, lacunarity, gain, strength, seed);\n", {},
     kCallsLibrary, LibraryPart::ErodedFbm2d},
}};

// The table is read by position, so each row must stand at its built-in's index. The test for an
// empty text also makes a built-in without code say so: the constants have a comment as their
// body. A row left out at the end is filled in with an empty text and stops the build.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        if (builtinIndex(kBodies[index].identity) != index || kBodies[index].text.empty())
            return false;
    }
    return true;
}

static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its GLSL body, row i for the built-in of index i");

// An empty text passes because es300Text is empty when the target needs no text of its own. For
// the others, findLibraryName must give a place inside the text; one at or past its end counts as
// no name found.
constexpr bool callsLibraryInFirstLine(std::string_view text)
{
    return text.empty() || findLibraryName(text) < text.size();
}

// The parts written only into some shaders are called only through the table.
constexpr bool hasLibraryCallsWhereTheyCall()
{
    for (const Body& body : kBodies) {
        // Both texts are checked, since the constructor prefixes whichever one the target gets.
        if (body.callsLibrary && !(callsLibraryInFirstLine(body.text) && callsLibraryInFirstLine(body.es300Text)))
            return false;
        // A part without the flag would be written into the shader with its prefix while the body
        // went on calling the plain name, because the constructor goes by callsLibrary alone.
        if (body.part && !body.callsLibrary)
            return false;
    }
    return true;
}

static_assert(hasLibraryCallsWhereTheyCall(), "the prefix goes after kLibraryCall");

// The fallback to the common text means that a row needs es300Text only when its GLSL really
// differs for that target.
std::string_view textFor(const Body& body, Target target)
{
    return target == Target::Es300 && !body.es300Text.empty() ? body.es300Text : body.text;
}

} // namespace

// The names come from the table's texts and not from a generator's, so they are without any
// library prefix, and they cover both targets at once. The lists are made on the first call, for
// all built-ins together, and the reference returned stays good for the rest of the run.
const std::vector<std::string_view>& getCalledFunctions(BuiltinType type)
{
    static const std::array<std::vector<std::string_view>, kBuiltinTypeCount> called = [] {
        std::array<std::vector<std::string_view>, kBuiltinTypeCount> names;
        for (std::size_t index = 0; index < kBodies.size(); ++index) {
            addCalledNames(kBodies[index].text, names[index]);
            addCalledNames(kBodies[index].es300Text, names[index]);
        }
        return names;
    }();
    return called[builtinIndex(type)];
}

// The counterpart for the derivative rules: it reads both texts of a rule, as `perAxis` calls
// functions too, dot and cos among them. What the built-in's own body calls is not included, so a
// shader with derivatives needs both lists.
const std::vector<std::string_view>& getGradientCalledFunctions(BuiltinType type)
{
    static const std::array<std::vector<std::string_view>, kBuiltinTypeCount> called = [] {
        std::array<std::vector<std::string_view>, kBuiltinTypeCount> names;
        for (std::size_t index = 0; index < kBodies.size(); ++index) {
            // The cast from index to type goes the opposite way to builtinIndex and is right only
            // while the enumerators' values are those indices.
            const DerivativeRule& rule = getGlslDerivative(static_cast<BuiltinType>(index)).rule;
            addCalledNames(rule.once, names[index]);
            addCalledNames(rule.perAxis, names[index]);
        }
        return names;
    }();
    return called[builtinIndex(type)];
}

// The texts are views, at first of the static tables. A prefix replaces some of them by views of
// strings in m_prefixedTexts, so that vector must not grow past what is reserved: moving a short
// string would leave its view dangling. Two texts per built-in are enough, one `once` and one body
// at most.
GlslGenerator::GlslGenerator(Target target, std::string_view libraryPrefix)
    : InlineGenerator("orv_id_", getTraits(target).needsFloatSpelling ? FloatLiteral::Style::AlwaysFloat
                                                                     : FloatLiteral::Style::Shortest)
{
    m_bodyTexts.reserve(kBodies.size());
    for (const Body& body : kBodies)
        m_bodyTexts.push_back(textFor(body, target));
    m_derivativeOnces.reserve(kBodies.size());
    for (std::size_t index = 0; index < kBodies.size(); ++index)
        m_derivativeOnces.push_back(getGlslDerivative(static_cast<BuiltinType>(index)).rule.once);
    // Without a prefix the table's texts serve as they are and no string is made.
    if (libraryPrefix.empty())
        return;
    // Made once for the shader; the module generators refer to them.
    m_prefixedTexts.reserve(2 * kBodies.size());
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        // A rule calls the library exactly when it names a part; the bodies have the flag
        // callsLibrary for this, because Noise2 and some others call functions that belong to no
        // optional part.
        if (!getGlslDerivative(static_cast<BuiltinType>(index)).part)
            continue;
        const std::string_view text = m_derivativeOnces[index];
        m_prefixedTexts.push_back(prefixLibraryCall(text, libraryPrefix));
        m_derivativeOnces[index] = m_prefixedTexts.back();
    }
    // With the prefix "my_", the body "float result = snoise(pos, seed);" comes to call my_snoise.
    // The text is taken from m_bodyTexts, not from the table, so that the target's choice is kept.
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        if (!kBodies[index].callsLibrary)
            continue;
        const std::string_view text = m_bodyTexts[index];
        m_prefixedTexts.push_back(prefixLibraryCall(text, libraryPrefix));
        m_bodyTexts[index] = m_prefixedTexts.back();
    }
}

// The order of the cases matters: a built-in that carries derivatives must be caught before
// findBody, which would find its plain body and drop the rule. The graph's input and output
// modules compute nothing and get an empty body, but still the generator for the values of
// unlinked inputs. Every other type goes to InlineGenerator, whose result is returned as it is,
// without the wrapping done here.
std::unique_ptr<ModuleGenerator> GlslGenerator::getModuleGenerator(const Module& module)
{
    const ModuleType& type = module.getType();
    std::unique_ptr<BodyGenerator> body;
    const optional<BuiltinType> builtin = type.getBuiltin();
    if (builtin && carriesDerivatives()) {
        const std::size_t index = builtinIndex(*builtin);
        // `once` comes from the generator's own list, which may hold the prefixed text, while
        // `perAxis` can come straight from the table because it calls no library function.
        const DerivativeRule rule{m_derivativeOnces[index], getGlslDerivative(*builtin).rule.perAxis};
        body = std::make_unique<DerivativeBodyGenerator>(module, m_bodyTexts[index], rule);
    } else if (const std::string_view* text = findBody(type))
        body = std::make_unique<SimpleBodyGenerator>(*text, SimpleBodyGenerator::StaticText{});
    else if (type.getKind() == ModuleType::Kind::GraphInputs || type.getKind() == ModuleType::Kind::GraphOutputs)
        body = std::make_unique<SimpleBodyGenerator>("", SimpleBodyGenerator::StaticText{});
    else
        return InlineGenerator::getModuleGenerator(module);
    return std::make_unique<ConcreteModuleGenerator>(std::move(body),
                                                     std::make_unique<UnlinkedValueDefaultsGenerator>(module));
}

// Null means that the type is no built-in, and getModuleGenerator then tries its other cases. The
// pointer is into m_bodyTexts, so it holds only as long as this generator does.
const std::string_view* GlslGenerator::findBody(const ModuleType& type) const
{
    // Keyed by identity: a document's own type of a built-in's name ("add3")
    // means what its graph says.
    const optional<BuiltinType> builtin = type.getBuiltin();
    return builtin ? &m_bodyTexts[builtinIndex(*builtin)] : nullptr;
}

// Only rows with a part count. A Noise2 module adds nothing here although its body calls snoise,
// whereas a Cellular2 module adds Cellular2d. The set found goes through withPrerequisites before
// it is returned, so that parts which build on others are not written alone.
LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules)
{
    return withPrerequisites(findUsedLibraryParts<LibraryParts>(
        modules, [](BuiltinType builtin) { return kBodies[builtinIndex(builtin)].part; }));
}

// Goes by the derivative rules instead of the bodies, and the two differ: for Noise2 the rule
// names SimplexPortableGradient where the body names no part. A shader that carries derivatives
// calls both kinds of function, so this set adds to the one from findCalledLibraryParts and does
// not replace it.
LibraryParts findCalledGradientParts(const std::vector<const Module*>& modules)
{
    return withPrerequisites(findUsedLibraryParts<LibraryParts>(
        modules, [](BuiltinType builtin) { return getGlslDerivative(builtin).part; }));
}

void GlslGenerator::genTypeKeyword(const SignalType& type, std::ostream& os)
{
    static constexpr std::string_view kKeywords[] = {"float", "vec2", "vec3", "vec4"};
    const unsigned dimensionality = type.getDimensionality();
    // The lower bound is tested before the subtraction, as an unsigned 0 less 1 would wrap to a
    // huge index. Dimensionality 3 gives kKeywords[2], "vec3"; 0 or 5 gives UNKNOWN_TYPE, which is
    // no GLSL type, so the mistake shows up when the shader is compiled.
    TextWriter(os) << (dimensionality >= 1 && dimensionality <= 4 ? kKeywords[dimensionality - 1] : "UNKNOWN_TYPE");
}

} // namespace orv::glsl
