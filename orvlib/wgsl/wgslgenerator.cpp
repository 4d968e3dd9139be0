/*
 * Produces the WGSL text for modules, types, values, declarations and calls. A compile-time table
 * holds one body per built-in, getWgslDerivative supplies the matching derivative rule, and both
 * are reached through the built-in's index. The constructor collects views of these texts and,
 * given a library prefix, swaps those that call the library for prefixed copies;
 * getModuleGenerator then hands the views to the body generator it builds, or leaves the module to
 * InlineGenerator. The free functions work on the unprefixed texts instead, to list the called
 * names and the library parts that a set of modules needs.
 */
#include "wgsl/wgslgenerator.h"

#include "codegen/librarycalls.h"
#include "codegen/concretemodulegenerator.h"
#include "codegen/derivativebodygenerator.h"
#include "codegen/functioncall.h"
#include "codegen/syntaxnodes.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/textwriter.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "codegen/usedtypes.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/signaltype.h"
#include "model/signalvalue.h"
#include "optional.h"
#include "wgsl/wgslderivatives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <array>
#include <cstddef>
#include <ostream>

namespace orv::wgsl {

namespace {

using codegen::addCalledNames;
using codegen::findLibraryName;
using codegen::prefixLibraryCall;

// One row of the body table. The last two members have defaults, so a row whose text calls no
// library function gives only its identity and text.
struct Body {
    // Read only by the compile-time check of the row order; lookups go by position and do not
    // search for it.
    BuiltinType identity;
    // A view of a string literal, so it stays valid for the whole program and can be copied
    // freely. Mod's floor form takes the divisor's sign: -1 and 3 give -1 - 3 * floor(-1/3) = 2,
    // where WGSL's % gives -1. In the guarded divisions select computes both values before it
    // chooses, so the quotient is still evaluated and then dropped.
    std::string_view text;
    /// Whether the text's first line assigns the result of a noise library
    /// function: a prefix goes in front of its name, after kLibraryCall.
    bool callsLibrary = false;
    /// The part of the library beyond the fixed ones that the text calls.
    optional<LibraryPart> part = nullopt;
};

// Gives the bare flag in a table row a readable name.
constexpr bool kCallsLibrary = true;

using B = BuiltinType;

// One row per built-in, at the built-in's index: the GLSL back end's texts
// in WGSL (var with its type, vecN<f32>, select for ?:, GLSL's mod written
// out, every literal a float). A body reads its inputs and writes its outputs
// as local variables named after the ports.
constexpr std::array<Body, kBuiltinTypeCount> kBodies = {{
    {B::Constant1, "//empty body\n"},
    {B::Add1, "var result: f32 = lhs + rhs;\n"},
    {B::Sub1, "var result: f32 = lhs - rhs;\n"},
    {B::Mul1, "var result: f32 = lhs * rhs;\n"},
    {B::Mod, "var result: f32 = dividend - divisor * floor(dividend / divisor);\n"},
    {B::Abs, "var result: f32 = abs(source);\n"},
    {B::Min, "var result: f32 = min(a, b);\n"},
    {B::Max, "var result: f32 = max(a, b);\n"},
    {B::Clamp, "var result: f32 = clamp(x, min, max);\n"},
    {B::Step, "var result: f32 = step(edge, value);\n"},
    {B::Smoothstep, "var result: f32 = smoothstep(minedge, maxedge, value);\n"},
    {B::Mix, "var result: f32 = mix(x, y, a);\n"},
    {B::Constant2, "//empty body\n"},
    {B::Add2, "var result: vec2<f32> = lhs + rhs;\n"},
    {B::Sub2, "var result: vec2<f32> = lhs - rhs;\n"},
    {B::Mul2, "var result: vec2<f32> = lhs * rhs;\n"},
    {B::Scale2, "var result: vec2<f32> = scalar * v;\n"},
    {B::Demux2, "var x: f32 = m.x;\nvar y: f32 = m.y;\n"},
    {B::Mux2, "var m: vec2<f32> = vec2<f32>(x, y);\n"},
    {B::Noise2, "var result: f32 = snoise(pos, seed);\n", kCallsLibrary},
    {B::Fbm2, "var result: f32 = fbm2d(pos, octaves, lacunarity, gain, seed);\n", kCallsLibrary},
    {B::RidgedMultifractal, "var result: f32 = ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed);\n",
     kCallsLibrary},
    {B::HybridMultifractal, "var result: f32 = hybridmultifractal(pos, octaves, lacunarity, h, offset, seed);\n",
     kCallsLibrary},
    {B::Constant3, "//empty body\n"},
    {B::Demux3, "var x: f32 = m.x;\nvar y: f32 = m.y;\nvar z: f32 = m.z;\n"},
    {B::Mux3, "var m: vec3<f32> = vec3<f32>(x, y, z);\n"},
    {B::Scale3, "var result: vec3<f32> = scalar * v;\n"},
    {B::Constant4, "//empty body\n"},
    {B::Demux4, "var x: f32 = m.x;\nvar y: f32 = m.y;\nvar z: f32 = m.z;\nvar w: f32 = m.w;\n"},
    {B::Mux4, "var m: vec4<f32> = vec4<f32>(x, y, z, w);\n"},
    {B::Scale4, "var result: vec4<f32> = scalar * v;\n"},
    {B::Add3, "var result: vec3<f32> = lhs + rhs;\n"},
    {B::Sub3, "var result: vec3<f32> = lhs - rhs;\n"},
    {B::Mul3, "var result: vec3<f32> = lhs * rhs;\n"},
    {B::Add4, "var result: vec4<f32> = lhs + rhs;\n"},
    {B::Sub4, "var result: vec4<f32> = lhs - rhs;\n"},
    {B::Mul4, "var result: vec4<f32> = lhs * rhs;\n"},
    // What the languages leave undefined is spelt out, as cpu::defined computes it: a
    // magnitude below the smallest normal float counts as 0. select(f, t, c) is c ? t : f.
    {B::Div1, "var result: f32 = select(lhs / rhs, 0.0, abs(rhs) < 1.17549435e-38);\n"},
    {B::Div2, "var result: vec2<f32> = vec2<f32>(select(lhs.x / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
              "                         select(lhs.y / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38));\n"},
    {B::Div3, "var result: vec3<f32> = vec3<f32>(select(lhs.x / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
              "                         select(lhs.y / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38),\n"
              "                         select(lhs.z / rhs.z, 0.0, abs(rhs.z) < 1.17549435e-38));\n"},
    {B::Div4, "var result: vec4<f32> = vec4<f32>(select(lhs.x / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
              "                         select(lhs.y / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38),\n"
              "                         select(lhs.z / rhs.z, 0.0, abs(rhs.z) < 1.17549435e-38),\n"
              "                         select(lhs.w / rhs.w, 0.0, abs(rhs.w) < 1.17549435e-38));\n"},
    {B::Pow, "var magnitude: f32 = abs(base);\n"
             "var power: f32 = pow(magnitude, exponent);\n"
             "var result: f32 = select(select(power, -power, base < 0.0), 0.0, magnitude < 1.17549435e-38);\n"},
    {B::Sqrt, "var result: f32 = sqrt(max(source, 0.0));\n"},
    {B::Exp, "var result: f32 = exp(source);\n"},
    {B::Log, "var result: f32 = log(max(source, 1.17549435e-38));\n"},
    // The library's sine and cosine, less the whole turns nearest to the angle
    // as in GLSL: WGSL's own may be 2^-11 off.
    {B::Sin, "var result: f32 = sine(source);\n", kCallsLibrary, LibraryPart::Trigonometry},
    {B::Cos, "var result: f32 = cosine(source);\n", kCallsLibrary, LibraryPart::Trigonometry},
    {B::Floor, "var result: f32 = floor(source);\n"},
    {B::Ceil, "var result: f32 = ceil(source);\n"},
    {B::Fract, "var result: f32 = source - floor(source);\n"},
    {B::Sign, "var result: f32 = sign(source);\n"},
    {B::Negate, "var result: f32 = -source;\n"},
    {B::Length2, "var result: f32 = length(v);\n"},
    {B::Distance2, "var result: f32 = distance(a, b);\n"},
    {B::Dot2, "var result: f32 = dot(a, b);\n"},
    {B::Normalize2, "var lengthSquared: f32 = dot(v, v);\n"
                    "var result: vec2<f32> = select(v / sqrt(lengthSquared), vec2<f32>(0.0), "
                    "lengthSquared < 1.17549435e-38);\n"},
    {B::Rotate2, "var turned: vec2<f32> = cosinesine(angle);\n"
                 "var c: f32 = turned.x;\n"
                 "var s: f32 = turned.y;\n"
                 "var result: vec2<f32> = vec2<f32>(v.x * c - v.y * s, v.x * s + v.y * c);\n",
     kCallsLibrary, LibraryPart::Trigonometry},
    {B::Length3, "var result: f32 = length(v);\n"},
    {B::Dot3, "var result: f32 = dot(a, b);\n"},
    {B::Terrace, "var scaled: f32 = value * steps;\n"
                 "var level: f32 = floor(scaled);\n"
                 "var width: f32 = clamp(smoothness, 0.0, 1.0);\n"
                 "var rise: f32 = select(clamp((scaled - level - (1.0 - width)) / width, 0.0, 1.0), 0.0, "
                 "width < 1.17549435e-38);\n"
                 "var result: f32 = select((level + rise * rise * (3.0 - 2.0 * rise)) / steps, value, "
                 "steps < 1.17549435e-38);\n"},
    {B::Remap, "var range: f32 = inmax - inmin;\n"
               "var t: f32 = select((value - inmin) / range, 0.0, abs(range) < 1.17549435e-38);\n"
               "var result: f32 = outmin + t * (outmax - outmin);\n"},
    {B::Bias, "var t: f32 = clamp(value, 0.0, 1.0);\n"
              "var b: f32 = clamp(bias, 0.0, 1.0);\n"
              "var denominator: f32 = (1.0 - 2.0 * b) * (1.0 - t) + b;\n"
              "var result: f32 = select(t * b / denominator, t, denominator < 1.17549435e-38);\n"},
    {B::Gain, "var t: f32 = clamp(value, 0.0, 1.0);\n"
              "var b: f32 = 1.0 - clamp(gain, 0.0, 1.0);\n"
              "var lower: bool = t < 0.5;\n"
              "var x: f32 = select(2.0 - 2.0 * t, 2.0 * t, lower);\n"
              "var denominator: f32 = (1.0 - 2.0 * b) * (1.0 - x) + b;\n"
              "var biased: f32 = select(x * b / denominator, x, denominator < 1.17549435e-38);\n"
              "var result: f32 = select(1.0 - 0.5 * biased, 0.5 * biased, lower);\n"},
    {B::Cellular2, "var distances: vec2<f32> = cellular2d(pos, jitter, seed);\nvar f1: f32 = distances.x;\n"
                   "var f2: f32 = distances.y;\n",
     kCallsLibrary, LibraryPart::Cellular2d},
    {B::Noise3, "var result: f32 = snoise3d(pos, seed);\n", kCallsLibrary, LibraryPart::Simplex3d},
    {B::Billow2, "var result: f32 = billow2d(pos, octaves, lacunarity, gain, seed);\n", kCallsLibrary,
     LibraryPart::Billow2d},
    {B::Turbulence2, "var result: f32 = turbulence2d(pos, octaves, lacunarity, gain, seed);\n", kCallsLibrary,
     LibraryPart::Turbulence2d},
    {B::Warp2, "var result: vec2<f32> = warp2d(pos, octaves, lacunarity, gain, amount, seed);\n", kCallsLibrary,
     LibraryPart::Warp2d},
    {B::ErodedFbm2, "var result: f32 = erodedfbm2d(pos, octaves, lacunarity, gain, strength, seed);\n",
     kCallsLibrary, LibraryPart::ErodedFbm2d},
}};

// Compares each row's identity with its position, because every lookup indexes kBodies directly.
// With the rows of Add1 and Sub1 swapped, the table would still compile and additions would
// silently subtract.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    // The array has a fixed size, so a row left out at the end does not shrink it: the last
    // element is value-initialized and its text is empty. The second test catches that even if the
    // identity happens to match.
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        if (builtinIndex(kBodies[index].identity) != index || kBodies[index].text.empty())
            return false;
    }
    return true;
}

// When a built-in is added to the enumeration, this fails until its row stands at the right index.
static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its WGSL body, row i for the built-in of index i");

// Checks the flags against the texts at compile time, so that the constructor can insert the
// prefix without testing whether there is a name to put it before.
constexpr bool hasLibraryCallsWhereTheyCall()
{
    // findLibraryName answers with the text's size when it finds no name, so that result on a
    // flagged row means the flag or the first line is wrong.
    for (const Body& body : kBodies) {
        if (body.callsLibrary && findLibraryName(body.text) == body.text.size())
            return false;
        // A part without the flag would add the library function to the shader under its prefixed
        // name while the body still called the bare one. The reverse is allowed: Noise2 and Fbm2
        // call the library but need no part beyond the fixed ones.
        if (body.part && !body.callsLibrary)
            return false;
    }
    return true;
}

static_assert(hasLibraryCallsWhereTheyCall(), "the prefix goes after kLibraryCall");

// Gives nullopt for a built-in that needs nothing beyond the fixed parts. It is a plain function
// so that findCalledLibraryParts can pass its address to the shared search.
optional<LibraryPart> findCalledPart(BuiltinType builtin)
{
    return kBodies[builtinIndex(builtin)].part;
}

// The counterpart of findCalledPart for derivative rules, with the same signature so that the same
// search accepts it. It names only what the rule adds to the body's own parts.
optional<LibraryPart> findCalledGradientPart(BuiltinType builtin)
{
    return getWgslDerivative(builtin).part;
}

} // namespace

// The static_assert on the table already proves that each text is non-empty, so this holds for
// each built-in. The type must be a real enumerator, since the array access is not bounds-checked.
bool hasBody(BuiltinType type)
{
    return !kBodies[builtinIndex(type)].text.empty();
}

// Built on the first call and shared afterwards. The names are collected from the unprefixed table
// and from the library generated with an empty prefix, so they are the bare names whatever prefix
// a generator uses.
const std::vector<std::string_view>& listCalledFunctions()
{
    // The library's too: a global function of a document's name would hide
    // a built-in the library calls.
    static const std::string library = getNoiseLibrary("", LibraryParts::all());
    // The list holds views, so the library text they are taken from is static too and is
    // initialized first. A local string would leave the list pointing into freed memory.
    static const std::vector<std::string_view> called = [] {
        std::vector<std::string_view> names;
        for (const Body& body : kBodies)
            addCalledNames(body.text, names);
        addCalledNames(library, names);
        return names;
    }();
    return called;
}

// Covers the rules and the library with its gradient parts, but not the bodies in kBodies: a
// caller that checks a gradient function's names needs listCalledFunctions as well.
const std::vector<std::string_view>& listGradientCalledFunctions()
{
    static const std::string library = getNoiseLibrary("", LibraryParts::allWithGradients());
    static const std::vector<std::string_view> called = [] {
        std::vector<std::string_view> names;
        // The loop turns positions back into built-ins with a cast, which relies on the
        // enumerators being numbered without gaps from 0, in step with builtinIndex.
        for (std::size_t index = 0; index < kBodies.size(); ++index) {
            const DerivativeRule& rule = getWgslDerivative(static_cast<BuiltinType>(index)).rule;
            // Both halves of a rule can contain calls: the part written once and the part repeated
            // for each axis.
            addCalledNames(rule.once, names);
            addCalledNames(rule.perAxis, names);
        }
        addCalledNames(library, names);
        return names;
    }();
    return called;
}

// Fills two lists of views, both indexed by built-in, which start out pointing at the static
// texts. With a prefix such as "my_", Noise2's entry changes from "var result: f32 = snoise(pos,
// seed);" to "var result: f32 = my_snoise(pos, seed);".
WgslGenerator::WgslGenerator(std::string_view libraryPrefix) : InlineGenerator("orv_id_", FloatLiteral::Style::AlwaysFloat)
{
    m_bodyTexts.reserve(kBodies.size());
    for (const Body& body : kBodies)
        m_bodyTexts.push_back(body.text);
    // Only the `once` texts are kept here, since they alone may need the prefix;
    // getModuleGenerator takes `perAxis` straight from the rule table.
    m_derivativeOnces.reserve(kBodies.size());
    for (std::size_t index = 0; index < kBodies.size(); ++index)
        m_derivativeOnces.push_back(getWgslDerivative(static_cast<BuiltinType>(index)).rule.once);
    // Without a prefix the views of the static texts are already final, and m_prefixedTexts stays
    // empty.
    if (libraryPrefix.empty())
        return;
    // Made once for the shader; the module generators refer to them.
    m_prefixedTexts.reserve(2 * kBodies.size());
    // Each built-in adds at most two strings, one for its body and one for its rule, which is why
    // twice the table size is reserved. If the vector had to grow, its strings would move, and the
    // views taken of short ones would dangle. A third kind of prefixed text would need a larger
    // reserve.
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        // The body and the rule are tested separately, because each has its own flag and one may
        // call the library where the other does not.
        if (kBodies[index].callsLibrary) {
            m_prefixedTexts.push_back(prefixLibraryCall(m_bodyTexts[index], libraryPrefix));
            // The view is taken from the string inside the vector, not from the temporary that
            // prefixLibraryCall returned.
            m_bodyTexts[index] = m_prefixedTexts.back();
        }
        if (getWgslDerivative(static_cast<BuiltinType>(index)).callsLibrary) {
            m_prefixedTexts.push_back(prefixLibraryCall(m_derivativeOnces[index], libraryPrefix));
            m_derivativeOnces[index] = m_prefixedTexts.back();
        }
    }
}

// Chooses the body in three steps: a built-in gets its table text, with the derivative rule added
// when this generator carries derivatives; the graph's input and output modules get an empty text;
// anything else goes to the base class. The texts are views into this generator or the static
// tables, so the generator has to outlive the module generators it returns.
std::unique_ptr<ModuleGenerator> WgslGenerator::getModuleGenerator(const Module& module)
{
    const ModuleType& type = module.getType();
    std::unique_ptr<BodyGenerator> body;
    // Keyed by identity: a document's own type of a built-in's name means
    // what its graph says.
    const optional<BuiltinType> builtin = type.getBuiltin();
    if (builtin && carriesDerivatives()) {
        const std::size_t index = builtinIndex(*builtin);
        // Joins the possibly prefixed `once` text to the unprefixed `perAxis` text. Taking the
        // whole rule from getWgslDerivative would lose the prefix.
        const DerivativeRule rule{m_derivativeOnces[index], getWgslDerivative(*builtin).rule.perAxis};
        body = std::make_unique<DerivativeBodyGenerator>(module, m_bodyTexts[index], rule);
    } else if (builtin)
        body = std::make_unique<SimpleBodyGenerator>(m_bodyTexts[builtinIndex(*builtin)],
                                                     SimpleBodyGenerator::StaticText{});
    else if (type.getKind() == ModuleType::Kind::GraphInputs || type.getKind() == ModuleType::Kind::GraphOutputs)
        body = std::make_unique<SimpleBodyGenerator>("", SimpleBodyGenerator::StaticText{});
    else
        return InlineGenerator::getModuleGenerator(module);
    // Reached only with a fixed or empty body; the base class's generators were returned above
    // without this wrapping.
    return std::make_unique<ConcreteModuleGenerator>(std::move(body),
                                                     std::make_unique<UnlinkedValueDefaultsGenerator>(module));
}

// Dimensionality 1 to 4 maps to entries 0 to 3. The lower bound matters as much as the upper one:
// the number is unsigned, so 0 - 1 would wrap to a huge index.
void WgslGenerator::genTypeKeyword(const SignalType& type, std::ostream& os)
{
    static constexpr std::string_view kKeywords[] = {"f32", "vec2<f32>", "vec3<f32>", "vec4<f32>"};
    const unsigned dimensionality = type.getDimensionality();
    TextWriter(os) << (dimensionality >= 1 && dimensionality <= 4 ? kKeywords[dimensionality - 1] : "UNKNOWN_TYPE");
}

// Writes a scalar as a bare literal and a vector as a constructor call: components a and b give
// vec2<f32>(a, b).
void WgslGenerator::genValue(const SignalValue& value, std::ostream& os)
{
    const std::vector<float>& components = value.getComponents();
    TextWriter out(os);
    // The hexadecimal literal is exact: 0x1.fffffep+127 is (2 - 2^-23) * 2^127, which is FLT_MAX.
    // The test uses the absolute value, so -FLT_MAX takes the same path with its sign written in
    // front.
    const auto writeComponent = [&out](float component) {
        // No decimal of at most nine digits is FLT_MAX itself: those that read
        // back as it lie beyond it, where WGSL refuses an f32.
        if (std::fabs(component) == FLT_MAX)
            out << (component < 0 ? "-" : "") << "0x1.fffffep+127";
        else
            out << FloatLiteral(component, FloatLiteral::Style::AlwaysFloat).getText();
    };
    // A scalar needs no constructor around it. The value must hold at least one component, as the
    // first is read unchecked.
    if (value.getSignalType().getDimensionality() == 1) {
        writeComponent(components[0]);
        return;
    }
    genTypeKeyword(value.getSignalType(), os);
    out << '(';
    // Empty before the first component and ", " after it, so no comma leads or trails.
    std::string_view separator;
    for (const float component : components) {
        out << separator;
        writeComponent(component);
        separator = ", ";
    }
    out << ')';
}

// Writes, for example, "var orv_id_7: vec3<f32>;". The type has to be spelt out because WGSL can
// only infer it from an initializer, and there is none here.
void WgslGenerator::genDeclaration(const Declaration& declaration, std::ostream& os)
{
    // Zero until assigned, as WGSL's var is.
    TextWriter out(os);
    out << "var ";
    declaration.getVariable().gen(*this, os);
    out << ": ";
    genTypeKeyword(declaration.getType(), os);
    out << ";\n";
}

// Writes the call as a statement of its own: two inputs and one output give "NAME(orv_id_1,
// orv_id_2, &orv_id_3);". The called function must declare its parameters in this order, inputs
// first and then pointers.
void WgslGenerator::genFunctionCall(const FunctionCall& call, std::ostream& os)
{
    // The outputs are passed as pointers to the caller's variables.
    TextWriter out(os);
    out << call.getName() << '(';
    std::string_view separator;
    for (const Variable& input : call.getInputs()) {
        out << separator;
        input.gen(*this, os);
        separator = ", ";
    }
    // The separator carries over from the inputs, so a call without inputs starts directly with
    // '&' and one with inputs gets its comma. Taking an address needs a variable declared with
    // var, which is what genDeclaration writes.
    for (const Variable& output : call.getOutputs()) {
        out << separator << '&';
        output.gen(*this, os);
        separator = ", ";
    }
    out << ");\n";
}

// The shared search asks findCalledPart about the built-ins it meets, so the part named in a table
// row is the only place to update when a body starts to call another part.
LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules)
{
    return findUsedLibraryParts<LibraryParts>(modules, &findCalledPart);
}

// The same search with the rules' parts. They come on top of findCalledLibraryParts, because a
// rule is read after its body and uses the body's variables.
LibraryParts findCalledGradientParts(const std::vector<const Module*>& modules)
{
    return findUsedLibraryParts<LibraryParts>(modules, &findCalledGradientPart);
}

} // namespace orv::wgsl
