#include "glsl/glslgenerator.h"

#include "codegen/concretemodulegenerator.h"
#include "codegen/usedtypes.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/textwriter.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/signaltype.h"
#include "optional.h"

#include <iterator>
#include <unordered_set>
#include <ostream>
#include <string_view>

namespace orv::glsl {

namespace {

struct Body {
    std::string_view typeName;
    std::string_view text;
    /// Whether the text is kLibraryCall followed by a noise library function's
    /// name, which a prefix goes in front of.
    bool callsLibrary = false;
};

constexpr std::string_view kLibraryCall = "float result = ";

// Searched in this order. A body reads its inputs and writes its outputs as
// local variables named after the ports.
constexpr Body kBodies[] = {
    {"constant1", "//empty body\n"},
    {"add1", "float result = lhs + rhs;\n"},
    {"sub1", "float result = lhs - rhs;\n"},
    {"mul1", "float result = lhs * rhs;\n"},
    {"mod", "float result = mod(dividend, divisor);\n"},
    {"abs", "float result = abs(source);\n"},
    {"min", "float result = min(a, b);\n"},
    {"max", "float result = max(a, b);\n"},
    {"clamp", "float result = clamp(x, min, max);\n"},
    {"step", "float result = step(edge, value);\n"},
    {"smoothstep", "float result = smoothstep(minedge, maxedge, value);\n"},
    {"mix", "float result = mix(x, y, a);\n"},
    {"constant2", "//empty body\n"},
    {"add2", "vec2 result = lhs + rhs;\n"},
    {"sub2", "vec2 result = lhs - rhs;\n"},
    {"mul2", "vec2 result = lhs * rhs;\n"},
    {"scale2", "vec2 result = scalar * v;\n"},
    {"demux2", "float x = m.x;\nfloat y = m.y;\n"},
    {"mux2", "vec2 m = vec2(x, y);\n"},
    {"noise2", "float result = snoise(pos, seed);\n", true},
    {"fbm2", "float result = fbm2d(pos, octaves, lacunarity, gain, seed);\n", true},
    {"ridgedmultifractal", "float result = ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed);\n", true},
    {"hybridmultifractal", "float result = hybridmultifractal(pos, octaves, lacunarity, h, offset, seed);\n", true},
    {"constant3", "//empty body\n"},
    {"add3", "vec3 result = lhs + rhs;\n"},
    {"sub3", "vec3 result = lhs - rhs;\n"},
    {"mul3", "vec3 result = lhs * rhs;\n"},
    {"scale3", "vec3 result = scalar * v;\n"},
    {"demux3", "float x = m.x;\nfloat y = m.y;\nfloat z = m.z;\n"},
    {"mux3", "vec3 m = vec3(x, y, z);\n"},
    {"constant4", "//empty body\n"},
    {"demux4", "float x = m.x;\nfloat y = m.y;\nfloat z = m.z;\nfloat w = m.w;\n"},
    {"mux4", "vec4 m = vec4(x, y, z, w);\n"},
    {"scale4", "vec4 result = scalar * v;\n"},
};

constexpr bool startsWithLibraryCalls()
{
    for (const Body& body : kBodies) {
        if (body.callsLibrary && body.text.substr(0, kLibraryCall.size()) != kLibraryCall)
            return false;
    }
    return true;
}

static_assert(startsWithLibraryCalls(), "the prefix goes after kLibraryCall");

constexpr std::size_t kBodyCount = std::size(kBodies);

optional<std::size_t> searchBodies(std::string_view typeName)
{
    for (std::size_t index = 0; index < kBodyCount; ++index) {
        if (kBodies[index].typeName == typeName)
            return index;
    }
    return nullopt;
}

struct PartCall {
    std::string_view typeName;
    LibraryPart part;
};

constexpr PartCall kPartCalls[] = {
    {"noise3", LibraryPart::Simplex3d},       {"cellular2", LibraryPart::Cellular2d},
    {"billow2", LibraryPart::Billow2d},       {"turbulence2", LibraryPart::Turbulence2d},
    {"warp2", LibraryPart::Warp2d},
};

optional<LibraryPart> findCalledPart(const ModuleType& type)
{
    if (type.getKind() != ModuleType::Kind::Primitive)
        return nullopt;
    for (const PartCall& call : kPartCalls) {
        if (call.typeName == type.getName())
            return call.part;
    }
    return nullopt;
}

} // namespace

GlslGenerator::GlslGenerator(Target target, std::string_view libraryPrefix)
    : InlineGenerator("orv_id_", getTraits(target).needsFloatSpelling ? FloatLiteral::Style::AlwaysFloat
                                                                     : FloatLiteral::Style::Shortest)
{
    m_bodyTexts.reserve(kBodyCount);
    for (const Body& body : kBodies)
        m_bodyTexts.push_back(body.text);
    if (libraryPrefix.empty())
        return;
    // Made once for the shader; the module generators refer to them.
    m_prefixedTexts.reserve(kBodyCount);
    for (std::size_t index = 0; index < kBodyCount; ++index) {
        const Body& body = kBodies[index];
        if (!body.callsLibrary)
            continue;
        m_prefixedTexts.push_back(std::string(kLibraryCall)
                                      .append(libraryPrefix)
                                      .append(body.text.substr(kLibraryCall.size())));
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

const std::string_view* GlslGenerator::findBody(const ModuleType& type)
{
    // Only a built-in type takes its body from the table: a document's own type
    // of a table name ("add3") means what its graph says.
    if (type.getKind() != ModuleType::Kind::Primitive)
        return nullptr;
    FoundBody& found = m_bodies.insert(&type);
    if (!found.searched) {
        const optional<std::size_t> index = searchBodies(type.getName());
        found = {true, index ? &m_bodyTexts[*index] : nullptr};
    }
    return found.text;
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
