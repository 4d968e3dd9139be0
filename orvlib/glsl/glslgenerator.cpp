#include "glsl/glslgenerator.h"

#include "codegen/concretemodulegenerator.h"
#include "codegen/usedtypes.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/textwriter.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/builtintype.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/signaltype.h"
#include "optional.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orv::glsl {

namespace {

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

constexpr std::string_view kLibraryCall = " = ";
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
    {B::Cellular2, "vec2 distances = cellular2d(pos, jitter, seed);\nfloat f1 = distances.x;\nfloat f2 = distances.y;\n",
     {}, kCallsLibrary, LibraryPart::Cellular2d},
    {B::Noise3, "float result = snoise3d(pos, seed);\n", {}, kCallsLibrary, LibraryPart::Simplex3d},
    {B::Billow2, "float result = billow2d(pos, octaves, lacunarity, gain, seed);\n", {}, kCallsLibrary,
     LibraryPart::Billow2d},
    {B::Turbulence2, "float result = turbulence2d(pos, octaves, lacunarity, gain, seed);\n", {}, kCallsLibrary,
     LibraryPart::Turbulence2d},
    {B::Warp2, "vec2 result = warp2d(pos, octaves, lacunarity, gain, amount, seed);\n", {}, kCallsLibrary,
     LibraryPart::Warp2d},
}};

constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        if (builtinIndex(kBodies[index].identity) != index || kBodies[index].text.empty())
            return false;
    }
    return true;
}

static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its GLSL body, row i for the built-in of index i");

// Where the prefix goes in a text that calls the library: after the first
// kLibraryCall of its first line; the text's size when there is none.
constexpr std::size_t findLibraryName(std::string_view text)
{
    const std::size_t call = text.substr(0, text.find('\n')).find(kLibraryCall);
    return call == std::string_view::npos ? text.size() : call + kLibraryCall.size();
}

constexpr bool callsLibraryInFirstLine(std::string_view text)
{
    return text.empty() || findLibraryName(text) < text.size();
}

// The parts written only into some shaders are called only through the table.
constexpr bool hasLibraryCallsWhereTheyCall()
{
    for (const Body& body : kBodies) {
        if (body.callsLibrary && !(callsLibraryInFirstLine(body.text) && callsLibraryInFirstLine(body.es300Text)))
            return false;
        if (body.part && !body.callsLibrary)
            return false;
    }
    return true;
}

static_assert(hasLibraryCallsWhereTheyCall(), "the prefix goes after kLibraryCall");

std::string_view textFor(const Body& body, Target target)
{
    return target == Target::Es300 && !body.es300Text.empty() ? body.es300Text : body.text;
}

optional<LibraryPart> findCalledPart(const ModuleType& type)
{
    const optional<BuiltinType> builtin = type.getBuiltin();
    return builtin ? kBodies[builtinIndex(*builtin)].part : nullopt;
}

} // namespace

GlslGenerator::GlslGenerator(Target target, std::string_view libraryPrefix)
    : InlineGenerator("orv_id_", getTraits(target).needsFloatSpelling ? FloatLiteral::Style::AlwaysFloat
                                                                     : FloatLiteral::Style::Shortest)
{
    m_bodyTexts.reserve(kBodies.size());
    for (const Body& body : kBodies)
        m_bodyTexts.push_back(textFor(body, target));
    if (libraryPrefix.empty())
        return;
    // Made once for the shader; the module generators refer to them.
    m_prefixedTexts.reserve(kBodies.size());
    for (std::size_t index = 0; index < kBodies.size(); ++index) {
        if (!kBodies[index].callsLibrary)
            continue;
        const std::string_view text = m_bodyTexts[index];
        const std::size_t name = findLibraryName(text);
        m_prefixedTexts.push_back(
            std::string(text.substr(0, name)).append(libraryPrefix).append(text.substr(name)));
        m_bodyTexts[index] = m_prefixedTexts.back();
    }
}

std::unique_ptr<ModuleGenerator> GlslGenerator::getModuleGenerator(const Module& module)
{
    const ModuleType& type = module.getType();
    std::unique_ptr<BodyGenerator> body;
    if (const std::string_view* text = findBody(type))
        body = std::make_unique<SimpleBodyGenerator>(*text, SimpleBodyGenerator::StaticText{});
    else if (type.getKind() == ModuleType::Kind::GraphInputs || type.getKind() == ModuleType::Kind::GraphOutputs)
        body = std::make_unique<SimpleBodyGenerator>("", SimpleBodyGenerator::StaticText{});
    else
        return InlineGenerator::getModuleGenerator(module);
    return std::make_unique<ConcreteModuleGenerator>(std::move(body),
                                                     std::make_unique<UnlinkedValueDefaultsGenerator>(module));
}

const std::string_view* GlslGenerator::findBody(const ModuleType& type) const
{
    // Keyed by identity: a document's own type of a built-in's name ("add3")
    // means what its graph says.
    const optional<BuiltinType> builtin = type.getBuiltin();
    return builtin ? &m_bodyTexts[builtinIndex(*builtin)] : nullptr;
}

LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules)
{
    LibraryParts parts;
    // Without recursion: types may nest many thousands deep.
    std::unordered_set<const ModuleType*> seen;
    std::vector<std::vector<const Module*>> pending;
    const auto scan = [&](const std::vector<const Module*>& walked) {
        for (const Module* module : walked) {
            const ModuleType& type = module->getType();
            if (const optional<LibraryPart> part = findCalledPart(type))
                parts.add(*part);
            else if (type.isComposite() && seen.insert(&type).second)
                pending.push_back(getEmittedModules(type));
        }
    };
    scan(modules);
    while (!pending.empty()) {
        const std::vector<const Module*> walked = std::move(pending.back());
        pending.pop_back();
        scan(walked);
    }
    return parts;
}

void GlslGenerator::genTypeKeyword(const SignalType& type, std::ostream& os)
{
    static constexpr std::string_view kKeywords[] = {"float", "vec2", "vec3", "vec4"};
    const unsigned dimensionality = type.getDimensionality();
    TextWriter(os) << (dimensionality >= 1 && dimensionality <= 4 ? kKeywords[dimensionality - 1] : "UNKNOWN_TYPE");
}

} // namespace orv::glsl
