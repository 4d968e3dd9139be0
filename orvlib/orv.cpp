/*
 * Reads a terrain document into a type model, picks one of its module types and turns that into
 * shader text, SPIR-V bytes or a CPU evaluator. Terrain::read comes first: it sets the type that
 * the other methods work on and keeps the document positions that let messages point into the
 * text. Generation checks first and writes second, and the walk order that the check may fill is
 * moved into the back end's options. The free function compile runs reading, warnings, generation
 * and description in that order and returns the collected messages with the result. A document is
 * not needed for the noise library alone, which has its own path.
 */
#include "orv.h"

#include "codegen/derivatives.h"
#include "codegen/floatliteral.h"
#include "codegen/heightends.h"
#include "codegen/parityrisk.h"
#include "cpu/evaluator.h"
#include "glsl/glslnames.h"
#include "glsl/shadergenerator.h"
#include "glsl/shadervalidation.h"
#include "hlsl/hlslnames.h"
#include "hlsl/noiselibrary.h"
#include "hlsl/shadergenerator.h"
#include "hlsl/shadervalidation.h"
#include "wgsl/noiselibrary.h"
#include "wgsl/shadergenerator.h"
#include "wgsl/shadervalidation.h"
#include "wgsl/wgslnames.h"
#include "model/graph.h"
#ifdef ORV_COMPUTE_SHADERS
#include "msl/crosscompiler.h"
#endif
#include "model/inputlink.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/outputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"
#include "printablename.h"
#ifdef ORV_COMPUTE_SHADERS
#include "spirv/computeshader.h"
#endif

#include <algorithm>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>

namespace orv {

namespace {

// The separator depends on whether anything has been written yet, so types A and B give "A, B" and
// an empty table gives an empty text.
std::string listUserTypeNames(const TypeManager& types)
{
    std::string names;
    for (const auto& type : types.getUserTypes())
        names += composeText(names.empty() ? "" : ", ", PrintableName{type->getName()});
    return names;
}

/// Where a module read from the document stands: its type's position in
/// "moduleTypes" and its own in the type's "modules".
struct ModulePlace {
    int typePosition = 0;
    std::size_t modulePosition = 0;

    // The type decides first and the module only within one type: {0, 5} comes before {1, 0}, and
    // {1, 0} before {1, 2}.
    bool operator<(const ModulePlace& other) const
    {
        return typePosition != other.typePosition ? typePosition < other.typePosition
                                                  : modulePosition < other.modulePosition;
    }
};

/// Finds the places of modules, indexing each type's graph when first asked.
class ModulePlaces {
public:
    ModulePlaces(const std::unordered_map<const ModuleType*, int>& typePositions,
                 const std::unordered_map<const ModuleType*, std::vector<unsigned>>& moduleOrders)
        : m_typePositions(typePositions), m_moduleOrders(moduleOrders)
    {
    }

    // Empty for a type without a known position, for a module that is not in the owner's graph and
    // for the graph's boundary modules, none of which has an entry in a "modules" list to point
    // at.
    optional<ModulePlace> find(const ModuleType& owner, const Module& module)
    {
        const auto type = m_typePositions.find(&owner);
        if (type == m_typePositions.end())
            return nullopt;
        // try_emplace adds an empty index the first time a type is asked for and finds the filled
        // one later, so a graph is scanned once however many of its modules are looked up.
        auto [positions, inserted] = m_modulePositions.try_emplace(&owner);
        if (inserted) {
            // Assumes that the owner has a graph. The position map is filled from the document's
            // user types, and other types have already been turned away above.
            const Graph& graph = *owner.getGraph();
            for (std::size_t index = 0; index < graph.getModuleCount(); ++index)
                positions->second.emplace(graph.getModule(static_cast<unsigned>(index)), index);
        }
        const auto found = positions->second.find(&module);
        // The graph starts with its boundary modules, then those of the
        // document's "modules", in their order unless some link to later ones.
        if (found == positions->second.end() || found->second < kBoundaryModules)
            return nullopt;
        // Cannot wrap below zero, since the boundary modules have just been excluded. The module
        // at graph index 5 becomes number 3 here.
        const std::size_t inGraph = found->second - kBoundaryModules;
        const auto order = m_moduleOrders.find(&owner);
        // Without a recorded order, the graph's order is taken to be that of the document.
        if (order == m_moduleOrders.end())
            return ModulePlace{type->second, inGraph};
        // The order is indexed by place in the graph and holds places in the document. With an
        // order of 1, 0, 2, the module at graph index 2 has inGraph 0 and so stands at "modules"
        // entry 1. The vector needs an entry for each module after the boundary ones, as the index
        // is not checked.
        return ModulePlace{type->second, order->second[inGraph]};
    }

private:
    static constexpr std::size_t kBoundaryModules = 2;

    // Both maps are held by reference, so they must outlive this object and should not change
    // while it is in use.
    const std::unordered_map<const ModuleType*, int>& m_typePositions;
    const std::unordered_map<const ModuleType*, std::vector<unsigned>>& m_moduleOrders;
    std::unordered_map<const ModuleType*, std::unordered_map<const Module*, std::size_t>> m_modulePositions;
};

/// One note per type of the document that hides a later built-in type of its
/// name, in the order of "moduleTypes": the document's modules mean its own.
void noteHiddenBuiltinTypes(const TypeManager& types, const std::unordered_map<const ModuleType*, int>& positions,
                            DiagnosticSink& diagnostics)
{
    // The position comes first in the pair so that the plain sort below gives the order of the
    // document.
    std::vector<std::pair<int, const ModuleType*>> hiding;
    for (const auto& type : types.getUserTypes()) {
        const auto position = positions.find(type.get());
        // A type without a recorded position is passed over, as the note could not point at it.
        if (position != positions.end() && types.getBuiltinType(type->getName()) != nullptr)
            hiding.emplace_back(position->second, type.get());
    }
    std::sort(hiding.begin(), hiding.end());
    for (const auto& [position, type] : hiding)
        diagnostics.note(composeText("Note: Module type \"", PrintableName{type->getName()},
                                     "\" of the document hides the built-in type of that name\n"),
                         composeText("/moduleTypes/", position));
}

/// Why a document gives no type: it has none, or none could be read; the
/// one-argument form says "Empty document" to both.
std::string describeNoTypeRead(std::size_t typeCount, bool hints)
{
    // Without hints the count is ignored, so a document whose types all failed gets the same words
    // as one that has none.
    if (!hints || typeCount == 0)
        return "Error: Empty document\n";
    if (typeCount == 1)
        return "Error: The document's only module type could not be read\n";
    // Reached from two types on: a count of 3 gives "None of the document's 3 module types could
    // be read".
    return composeText("Error: None of the document's ", typeCount, " module types could be read\n");
}

} // namespace

std::string_view getVersion()
{
    return ORV_VERSION;
}

// Defined here, where TypeManager is a complete type, as the owning pointer needs that to destroy
// it.
Terrain::~Terrain() = default;

// Gives null on failure, and each null return follows at least one error to `diagnostics`. The
// order matters: the model is parsed, then positions are copied, then the type is chosen.
std::unique_ptr<Terrain> Terrain::read(std::string text, const CompileOptions& options, DiagnosticSink& diagnostics)
{
    DocumentParser parser(diagnostics, options.hints);
    optional<std::unique_ptr<TypeManager>> types;
    // Checked before parsing, so an oversized text costs no model. A text of exactly the limit is
    // accepted. On refusal `types` stays empty, and the general "Couldn't parse document" error
    // below follows this one.
    if (text.size() > options.maxDocumentSize) {
        diagnostics.error(
            composeText("Document too large: its text is longer than ", options.maxDocumentSize, " bytes\n"));
    } else {
        // Handed over: the text is not needed once the model is built.
        types = parser.parseDocument(std::move(text));
    }
    if (!types) {
        diagnostics.error(composeText("Error: Couldn't parse document: ", options.documentName, "\n"));
        return nullptr;
    }
    if ((*types)->getUserTypes().empty()) {
        // Only with hints, and with at least one type in the document, does the error point at
        // "/moduleTypes"; otherwise it has no place.
        const bool noneRead = options.hints && parser.getTypeCount() > 0;
        diagnostics.error(describeNoTypeRead(parser.getTypeCount(), options.hints),
                          noneRead ? optional<std::string>("/moduleTypes") : nullopt);
        return nullptr;
    }
    std::unique_ptr<Terrain> terrain(new Terrain);
    terrain->m_types = std::move(*types);
    // The parser lives only as long as this call, so what it knows about places is copied into the
    // terrain. The keys are addresses of types, which stay the same when the manager changes
    // hands, because it holds each type through its own pointer.
    for (const auto& type : terrain->m_types->getUserTypes()) {
        if (const optional<int> position = parser.getTypePosition(*type))
            terrain->m_positions.emplace(type.get(), *position);
        // A type with no order gets no entry, which ModulePlaces::find reads as modules standing
        // in document order.
        if (const std::vector<unsigned>* order = parser.getModuleOrder(*type))
            terrain->m_moduleOrders.emplace(type.get(), *order);
    }
    // Must follow the loop above: the note is written only for types whose position is already in
    // the map.
    if (options.hints)
        noteHiddenBuiltinTypes(*terrain->m_types, terrain->m_positions, diagnostics);
    if (!options.typeName.empty()) {
        // Looks among the document's types alone, so the name of a built-in does not count unless
        // the document defines it too. This path never asks for the primary type, so a named type
        // can be used even if the first one could not be read.
        terrain->m_type = terrain->m_types->getUserType(options.typeName);
        if (terrain->m_type == nullptr) {
            diagnostics.error(composeText("Error: The document has no module type named \"",
                                          PrintableName{options.typeName}, "\"; its module types are: ",
                                          listUserTypeNames(*terrain->m_types), "\n"));
            return nullptr;
        }
        return terrain;
    }
    // The document is about its first type; another type that happened to be
    // read is a helper of it, not a stand-in.
    terrain->m_type = parser.getPrimaryType();
    if (terrain->m_type == nullptr) {
        diagnostics.error("Error: The document's first module type could not be read\n", "/moduleTypes/0");
        return nullptr;
    }
    return terrain;
}

// A JSON pointer to the type, such as "/moduleTypes/2" for the third entry. Empty for a type with
// no recorded position; messages then go out without a place.
optional<std::string> Terrain::getPointerOf(const ModuleType& type) const
{
    const auto found = m_positions.find(&type);
    if (found == m_positions.end())
        return nullopt;
    return composeText("/moduleTypes/", found->second);
}

bool Terrain::canGenerateGlsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                              optional<std::vector<const Module*>>& walkOrder) const
{
    const glsl::ShaderNaming naming{options.functionName, options.prefix, options.gradient};
    if (const optional<glsl::ShaderProblem> problem =
            glsl::findShaderProblem(*m_type, options.emit, options.signature, walkOrder, naming)) {
        // The error is placed at the type the problem names, which need not be the one being
        // compiled.
        diagnostics.error(problem->text, getPointerOf(*problem->type));
        return false;
    }
    return true;
}

bool Terrain::canGenerateHlsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                              optional<std::vector<const Module*>>& walkOrder) const
{
    // As for GLSL, the requested names are part of the check. The signature goes in as a yes or no
    // for the full form, since this back end does not take the GLSL enumeration.
    const hlsl::ShaderNaming naming{options.functionName, options.prefix, options.gradient};
    if (const optional<hlsl::ShaderProblem> problem = hlsl::findShaderProblem(
            *m_type, options.emit, options.signature == glsl::Signature::Full, naming, walkOrder)) {
        diagnostics.error(problem->text, getPointerOf(*problem->type));
        return false;
    }
    return true;
}

bool Terrain::canGenerateWgsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                              optional<std::vector<const Module*>>& walkOrder) const
{
    const wgsl::ShaderNaming naming{options.functionName, options.prefix, options.gradient};
    if (const optional<wgsl::ShaderProblem> problem = wgsl::findShaderProblem(
            *m_type, options.emit, options.signature == glsl::Signature::Full, naming, walkOrder)) {
        diagnostics.error(problem->text, getPointerOf(*problem->type));
        return false;
    }
    return true;
}

namespace {

// The compute shaders of SPIR-V and Metal are built from the GLSL 4.50 text of
// the height function with its library: the GLSL back end's shader, which
// orvlib/spirv compiles and orvlib/msl translates, neither knowing the other
// back ends.
CompileOptions glslOptionsOfComputeShader(const CompileOptions& options)
{
    // Works on a copy, so the function name, prefix, gradient and signature stay as requested
    // while the target and the version line are replaced.
    CompileOptions glsl = options;
    glsl.target = glsl::Target::Glsl450;
    glsl.versionLine = true;
    return glsl;
}

#ifdef ORV_COMPUTE_SHADERS
spirv::Outputs computeShaderOutputs(const CompileOptions& options)
{
    return options.gradient ? spirv::Outputs::HeightsAndGradients : spirv::Outputs::Heights;
}
#endif

// Whether the target's names are GLSL's: its own or those of the GLSL text a
// compute shader is built from.
bool hasGlslNames(const ShaderTarget& target)
{
    return target.isGlsl() || target.isComputeShader();
}

} // namespace

// A true result is the precondition for the generators called by generateShader and writeShader.
// GLSL, HLSL and WGSL are settled by their own check; SPIR-V and Metal leave the switch for the
// further rules of compute shaders.
bool Terrain::canGenerate(const CompileOptions& options, DiagnosticSink& diagnostics,
                          optional<std::vector<const Module*>>& walkOrder) const
{
    switch (options.target.getLanguage()) {
    case Language::Glsl:
        return canGenerateGlsl(options, diagnostics, walkOrder);
    case Language::Hlsl:
        return canGenerateHlsl(options, diagnostics, walkOrder);
    case Language::Wgsl:
        return canGenerateWgsl(options, diagnostics, walkOrder);
    case Language::Spirv:
    case Language::Msl:
        break;
    }
    const std::string_view targetName = options.target.getName();
#ifndef ORV_COMPUTE_SHADERS
    diagnostics.error(composeText("Error: This orv was built without glslang and SPIRV-Cross: it has no ", targetName,
                                  " target\n"));
    return false;
#else
    // The fixed limits of the compute shader are tested before the type is walked, so a wrong
    // option is reported without looking at the graph.
    if (options.signature != glsl::Signature::Height) {
        diagnostics.error(composeText("Error: The ", targetName,
                                      " target's compute shader bakes heights: it takes the height signature, "
                                      "not the full one\n"));
        return false;
    }
    if (options.library != glsl::LibraryPlacement::Include) {
        diagnostics.error(composeText("Error: The ", targetName,
                                      " target's compute shader holds its noise library, which cannot be left "
                                      "out\n"));
        return false;
    }
    // The GLSL text is what gets compiled, so the type has to pass the GLSL check under the same
    // options that will generate it. The walk order filled here is the one generateComputeShader
    // later hands to the GLSL back end.
    const CompileOptions glslOptions = glslOptionsOfComputeShader(options);
    if (!canGenerateGlsl(glslOptions, diagnostics, walkOrder))
        return false;
    const std::vector<std::string_view>& entryPointNames = spirv::listEntryPointNames(computeShaderOutputs(options));
    // Comes after the GLSL check on purpose: listDefinedNames gives an empty list for a type that
    // cannot become a function, and then no clash would be found. The entry point's own names
    // depend on whether gradients are written, so they are asked for with the same outputs as the
    // shader.
    for (const std::string& name : listDefinedNames(glslOptions)) {
        if (std::find(entryPointNames.begin(), entryPointNames.end(), name) != entryPointNames.end()) {
            diagnostics.error(composeText("Error: The ", targetName, " target's compute entry point defines \"",
                                          name, "\", which the shader defines too; choose another name\n"),
                              getPointerOf(*m_type));
            return false;
        }
    }
    return true;
#endif
}

namespace {

// Serves the overloads that take separate arguments; the options not named here keep their
// defaults.
CompileOptions compileOptionsFor(glsl::Target target, Emission emission, glsl::Signature signature)
{
    CompileOptions options;
    options.target = target;
    options.emit = emission;
    options.signature = signature;
    return options;
}

// The GLSL options take a sink by reference, so a caller that wants no messages has to pass one to
// discard them. The HLSL and WGSL counterparts below accept null instead.
glsl::ShaderOptions shaderOptionsFor(const CompileOptions& options, optional<std::vector<const Module*>> walkOrder,
                                     DiagnosticSink& diagnostics)
{
    glsl::ShaderOptions shader;
    shader.target = options.target.getGlslDialect();
    shader.emission = options.emit;
    shader.signature = options.signature;
    shader.library = options.library;
    shader.prefix = options.prefix;
    shader.versionLine = options.versionLine;
    shader.gradient = options.gradient;
    // The order is passed by value and moved on, so the caller's copy is spent after the call.
    shader.walkOrder = std::move(walkOrder);
    shader.diagnostics = &diagnostics;
    return shader;
}

hlsl::ShaderOptions hlslOptionsFor(const CompileOptions& options, optional<std::vector<const Module*>> walkOrder,
                                   DiagnosticSink* diagnostics)
{
    hlsl::ShaderOptions shader;
    shader.emission = options.emit;
    // Only Omit switches the library off; any other placement counts as having it.
    shader.withLibrary = options.library != glsl::LibraryPlacement::Omit;
    shader.prefix = options.prefix;
    // The signature is reduced to one flag: anything other than Full means the height signature.
    shader.fullSignature = options.signature == glsl::Signature::Full;
    shader.walkOrder = std::move(walkOrder);
    shader.gradient = options.gradient;
    shader.diagnostics = diagnostics;
    return shader;
}

wgsl::ShaderOptions wgslOptionsFor(const CompileOptions& options, optional<std::vector<const Module*>> walkOrder,
                                   DiagnosticSink* diagnostics)
{
    wgsl::ShaderOptions shader;
    shader.emission = options.emit;
    // The same mapping as for HLSL: only Omit leaves the library out.
    shader.withLibrary = options.library != glsl::LibraryPlacement::Omit;
    shader.prefix = options.prefix;
    shader.fullSignature = options.signature == glsl::Signature::Full;
    shader.walkOrder = std::move(walkOrder);
    shader.gradient = options.gradient;
    shader.diagnostics = diagnostics;
    return shader;
}

bool hasWgslFunctionProblem(const ModuleType& type, const CompileOptions& options)
{
    return bool(wgsl::findFunctionProblem(type, {options.functionName, options.prefix}));
}

// The compute shader of SPIR-V or Metal: SPIR-V's words as a .spv file's
// bytes, or Metal's text. The checks of canGenerate have passed.
optional<std::string> generateComputeShader(const ModuleType& type, const std::string& functionName,
                                            const CompileOptions& options,
                                            optional<std::vector<const Module*>> walkOrder,
                                            DiagnosticSink& diagnostics)
{
#ifndef ORV_COMPUTE_SHADERS
    // canGenerate has refused the target.
    (void)type, (void)functionName, (void)options, (void)walkOrder, (void)diagnostics;
    return nullopt;
#else
    // First of three stages, each of which ends the whole on failure: the GLSL function with its
    // library, the SPIR-V words compiled from it with an entry point around it, and then bytes or
    // Metal text.
    const optional<std::string> function = glsl::generateShader(
        type, functionName, shaderOptionsFor(glslOptionsOfComputeShader(options), std::move(walkOrder), diagnostics));
    if (!function)
        return nullopt;
    // With the gradient, the entry point calls the gradient function alone,
    // which computes the height too.
    const std::string calledName = options.gradient ? getGradientFunctionName(functionName) : functionName;
    // The entry point is composed for the same outputs that canGenerate used when it looked for
    // name clashes, so the two must stay in step.
    const optional<std::vector<std::uint32_t>> words = spirv::compileComputeShader(
        spirv::composeComputeShader(*function, calledName, computeShaderOutputs(options)), diagnostics);
    if (!words)
        return nullopt;
    // Metal is made from the very words that the SPIR-V target would return, so both targets share
    // everything up to here.
    if (options.target.getLanguage() == Language::Msl)
        return msl::translate(*words, msl::Language::Msl, diagnostics);
    // The string holds binary data and may contain zero bytes, so it has to be handled by its size
    // and never as a C string.
    return spirv::toBytes(*words);
#endif
}

} // namespace

// An empty name in the options means that the function is called after the chosen type.
std::string Terrain::getFunctionName(const CompileOptions& options) const
{
    return options.functionName.empty() ? m_type->getName() : options.functionName;
}

optional<std::string> Terrain::generateGlsl(glsl::Target target, DiagnosticSink& diagnostics, Emission emission,
                                            glsl::Signature signature) const
{
    // Goes through CompileOptions so that both forms take the same checks and the same path.
    return generateGlsl(compileOptionsFor(target, emission, signature), diagnostics);
}

bool Terrain::writeGlsl(std::ostream& out, glsl::Target target, DiagnosticSink& diagnostics, Emission emission,
                        glsl::Signature signature) const
{
    return writeGlsl(out, compileOptionsFor(target, emission, signature), diagnostics);
}

optional<std::string> Terrain::generateGlsl(const CompileOptions& options, DiagnosticSink& diagnostics) const
{
    // The target in the options decides the language, here as in writeGlsl: with an HLSL target
    // this returns HLSL.
    return generateShader(options, diagnostics);
}

bool Terrain::writeGlsl(std::ostream& out, const CompileOptions& options, DiagnosticSink& diagnostics) const
{
    return writeShader(out, options, diagnostics);
}

// Empty when a check refuses the request or a later stage fails. The tests on the target run in a
// fixed order, because HLSL has no test of its own: it is what remains once WGSL, the compute
// shaders and GLSL are ruled out.
optional<std::string> Terrain::generateShader(const CompileOptions& options, DiagnosticSink& diagnostics) const
{
    optional<std::vector<const Module*>> walkOrder;
    if (!canGenerate(options, diagnostics, walkOrder))
        return nullopt;
    if (options.target.getLanguage() == Language::Wgsl)
        return wgsl::generateShader(*m_type, getFunctionName(options),
                                    wgslOptionsFor(options, std::move(walkOrder), &diagnostics));
    // Has to come before the isGlsl test, or SPIR-V and Metal would fall through to the HLSL
    // generator.
    if (options.target.isComputeShader())
        return generateComputeShader(*m_type, getFunctionName(options), options, std::move(walkOrder), diagnostics);
    if (!options.target.isGlsl())
        return hlsl::generateShader(*m_type, getFunctionName(options),
                                    hlslOptionsFor(options, std::move(walkOrder), &diagnostics));
    return glsl::generateShader(*m_type, getFunctionName(options),
                                shaderOptionsFor(options, std::move(walkOrder), diagnostics));
}

// Follows the same choice of back end as generateShader but lets the text back ends write straight
// to `out`. On false nothing has been written. True says that the checks passed and the shader was
// handed over; whether the stream took it is for the caller to ask the stream.
bool Terrain::writeShader(std::ostream& out, const CompileOptions& options, DiagnosticSink& diagnostics) const
{
    optional<std::vector<const Module*>> walkOrder;
    if (!canGenerate(options, diagnostics, walkOrder))
        return false;
    if (options.target.getLanguage() == Language::Wgsl) {
        wgsl::writeShader(*m_type, getFunctionName(options), out,
                          wgslOptionsFor(options, std::move(walkOrder), &diagnostics));
    } else if (options.target.isComputeShader()) {
        // Compiled whole: glslang takes the text at once.
        const optional<std::string> shader =
            generateComputeShader(*m_type, getFunctionName(options), options, std::move(walkOrder), diagnostics);
        if (!shader)
            return false;
        // Written with its size, since SPIR-V bytes may include zeros that would cut a C string
        // short.
        out.write(shader->data(), static_cast<std::streamsize>(shader->size()));
    } else if (!options.target.isGlsl())
        hlsl::writeShader(*m_type, getFunctionName(options), out,
                          hlslOptionsFor(options, std::move(walkOrder), &diagnostics));
    else
        glsl::writeShader(*m_type, getFunctionName(options), out,
                          shaderOptionsFor(options, std::move(walkOrder), diagnostics));
    return true;
}

// Lists the names for the same options that would generate the shader, without generating it or
// reporting anything. A type that cannot become a function gives an empty list.
std::vector<std::string> Terrain::listDefinedNames(const CompileOptions& options) const
{
    std::vector<std::string> names;
    if (options.target.getLanguage() == Language::Wgsl) {
        if (hasWgslFunctionProblem(*m_type, options))
            return names;
        // For the library alone the type plays no part in the list: each library name gets the
        // prefix in front, so a prefix "ab_" turns a name "x" into "ab_x".
        if (options.library == glsl::LibraryPlacement::Only) {
            for (const std::string_view name : wgsl::listAllNoiseLibraryNames(options.gradient))
                names.push_back(options.prefix + std::string(name));
            return names;
        }
        // No walk order and no sink: this is only a question, with no earlier check whose walk
        // could be reused.
        return wgsl::listDefinedNames(*m_type, getFunctionName(options), wgslOptionsFor(options, nullopt, nullptr));
    }
    // Calls itself once at most, because the replaced options have a GLSL target, which is not a
    // compute shader.
    if (options.target.isComputeShader())
        return listDefinedNames(glslOptionsOfComputeShader(options));
    if (!options.target.isGlsl()) {
        if (hlsl::findFunctionProblem(*m_type, {options.functionName, options.prefix}))
            return names;
        if (options.library == glsl::LibraryPlacement::Only) {
            // The library with gradients defines a different list of names, so the flag picks the
            // list and not just the prefix.
            for (const std::string_view name : options.gradient ? hlsl::listAllNoiseLibraryNamesWithGradients()
                                                                : hlsl::listAllNoiseLibraryNames())
                names.push_back(options.prefix + std::string(name));
            return names;
        }
        return hlsl::listDefinedNames(*m_type, getFunctionName(options), hlslOptionsFor(options, nullopt, nullptr));
    }
    if (glsl::findFunctionProblem(*m_type, {options.functionName, options.prefix}))
        return names;
    // shaderOptionsFor needs a sink; what lands in this one is dropped, as listing names should
    // not add messages to a compilation.
    DiagnosticList ignored;
    for (glsl::DefinedName& name :
         glsl::listDefinedNames(*m_type, getFunctionName(options), shaderOptionsFor(options, nullopt, ignored)))
        names.push_back(std::move(name.name));
    return names;
}

// Describes what generateShader would write for the same options. For the library alone there is
// no function, so the name, the gradient name and the ports stay empty and only the defined names
// are filled.
FunctionDescription Terrain::describeFunction(const CompileOptions& options) const
{
    FunctionDescription description;
    description.name = getFunctionName(options);
    if (options.library == glsl::LibraryPlacement::Only)
        description.name.clear();
    else if (options.target.getLanguage() == Language::Wgsl
                 ? !hasWgslFunctionProblem(*m_type, options)
                 : hasGlslNames(options.target)
                       ? !glsl::findFunctionProblem(*m_type, {options.functionName, options.prefix})
                       : !hlsl::findFunctionProblem(*m_type, {options.functionName, options.prefix})) {
        // Ports are listed only if the target language finds no problem with the function. The
        // list itself comes from the GLSL back end for each language, as the names and sizes of
        // the ports come from the type and the signature.
        for (glsl::FunctionParameter& parameter : glsl::listFunctionParameters(*m_type, options.signature)) {
            // The parameter list is a temporary of this loop, so its strings can be moved out. The
            // direction then sends the port to inputs or outputs, each keeping the list's order.
            PortDescription port{std::move(parameter.name), parameter.components, std::move(parameter.defaultValue)};
            (parameter.direction == glsl::FunctionParameter::Direction::In ? description.inputs : description.outputs)
                .push_back(std::move(port));
        }
    }
    description.definedNames = listDefinedNames(options);
    // Tests the name because the library alone has cleared it, and a gradient name must not be
    // built from nothing.
    if (options.gradient && !description.name.empty())
        description.gradientName = getGradientFunctionName(description.name);
    return description;
}

std::vector<glsl::FunctionParameter> Terrain::getFunctionParameters(glsl::Signature signature) const
{
    // Only a missing position or height gives an empty list. Any other problem with the ends still
    // lets the parameters be listed.
    const optional<HeightEndsProblem> problem = findHeightEndsProblem(getHeightEnds(*m_type));
    if (problem == HeightEndsProblem::NoPosition || problem == HeightEndsProblem::NoHeight)
        return {};
    return glsl::listFunctionParameters(*m_type, signature);
}

// Warns about each port that the height signature leaves out. With the full signature they are
// parameters, so there is nothing to say.
void Terrain::checkSignature(glsl::Signature signature, DiagnosticSink& diagnostics) const
{
    // A type that cannot become a function at all has its error to show.
    if (signature != glsl::Signature::Height || glsl::findFunctionProblem(*m_type))
        return;
    const optional<std::string> pointer = getPointerOf(*m_type);
    // Builds the place of one port: index 2 of "inputs" in the first type gives
    // "/moduleTypes/0/inputs/2". Without a place for the type there is none for its ports.
    const auto placeOf = [&pointer](const char* ports, std::size_t index) -> optional<std::string> {
        if (!pointer)
            return nullopt;
        return composeText(*pointer, "/", ports, "/", index);
    };
    const PrintableName typeName{m_type->getName()};
    const Module& inputs = *m_type->getInputModule();
    // Starts at 1 because the first input is the position, which the height signature does take. A
    // type with that input alone gives no warning.
    for (unsigned index = 1; index < inputs.getInputCount(); ++index) {
        const InputLink& link = *inputs.getInput(index);
        diagnostics.warning(composeText("Warning: Input \"", PrintableName{link.getModuleInput().getName()},
                                        "\" of module type \"", typeName, "\" keeps its default ",
                                        describeValue(link.getUnlinkedValue()),
                                        "; --signature full makes it a parameter\n"),
                            placeOf("inputs", index));
    }
    const Module& outputs = *m_type->getOutputModule();
    // Starts at 1 for the same reason: the first output is the height, which is the one written.
    for (unsigned index = 1; index < outputs.getOutputCount(); ++index) {
        const OutputLink& link = *outputs.getOutput(index);
        diagnostics.warning(composeText("Warning: Output \"", PrintableName{link.getModuleOutput().getName()},
                                        "\" of module type \"", typeName,
                                        "\" is not written; --signature full makes it a parameter\n"),
                            placeOf("outputs", index));
    }
}

// Turns the risks found in the graphs into warnings, sorted by where their modules stand in the
// document.
void Terrain::checkParity(DiagnosticSink& diagnostics) const
{
    std::vector<ParityRisk> risks = findParityRisks(*m_type);
    if (risks.empty())
        return;
    struct PlacedRisk {
        optional<ModulePlace> place;
        ParityRisk risk;
    };
    std::vector<PlacedRisk> placed;
    // One object serves the whole loop, so that the index it builds for a type is used again for
    // later risks of that type.
    ModulePlaces places(m_positions, m_moduleOrders);
    for (ParityRisk& risk : risks) {
        // Looked up before the risk is moved from on the next line.
        const optional<ModulePlace> place = places.find(*risk.owner, *risk.module);
        placed.push_back({place, std::move(risk)});
    }
    // In the document's order, which the walks that found them do not keep.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedRisk& a, const PlacedRisk& b) {
        // Risks with a place come before those without. Two without a place compare equal, and the
        // stable sort then leaves them in the order they were found; the same holds for two risks
        // of one module.
        return a.place && (!b.place || *a.place < *b.place);
    });
    for (PlacedRisk& entry : placed) {
        optional<std::string> pointer;
        // A place {1, 4} and an input called x give "/moduleTypes/1/modules/4/inputs/x". The input
        // is named and not numbered, unlike the ports in checkSignature.
        if (entry.place)
            pointer = composeText("/moduleTypes/", entry.place->typePosition, "/modules/",
                                  entry.place->modulePosition, "/inputs/", entry.risk.inputName);
        diagnostics.warning(std::move(entry.risk.text), std::move(pointer));
    }
}

std::unique_ptr<cpu::Evaluator> Terrain::createEvaluator(DiagnosticSink& diagnostics) const
{
    return makeEvaluator(EvaluatorKind::Height, diagnostics);
}

std::unique_ptr<cpu::Evaluator> Terrain::createFullEvaluator(DiagnosticSink& diagnostics) const
{
    return makeEvaluator(EvaluatorKind::Full, diagnostics);
}

std::unique_ptr<cpu::Evaluator> Terrain::createGradientEvaluator(DiagnosticSink& diagnostics) const
{
    return makeEvaluator(EvaluatorKind::Gradient, diagnostics);
}

std::unique_ptr<cpu::Evaluator> Terrain::createFullGradientEvaluator(DiagnosticSink& diagnostics) const
{
    return makeEvaluator(EvaluatorKind::FullGradient, diagnostics);
}

// Shared by the four public forms, which differ only in whether all ports are used and whether
// gradients are computed. Gives null after an error when the type has no position or no height,
// and null when the evaluator cannot be created.
std::unique_ptr<cpu::Evaluator> Terrain::makeEvaluator(EvaluatorKind kind, DiagnosticSink& diagnostics) const
{
    const bool full = kind == EvaluatorKind::Full || kind == EvaluatorKind::FullGradient;
    const optional<std::string> pointer = getPointerOf(*m_type);
    const HeightEnds ends = getHeightEnds(*m_type);
    // Ends of other components are the evaluator's to refuse, in its words.
    const optional<HeightEndsProblem> problem = findHeightEndsProblem(ends);
    // Must come before the links are used below, where the position and the height are
    // dereferenced.
    if (problem == HeightEndsProblem::NoPosition || problem == HeightEndsProblem::NoHeight) {
        diagnostics.error(describeHeightEndsProblem(*m_type, *problem), pointer);
        return nullptr;
    }
    const InputLink* position = ends.position;
    const OutputLink* height = ends.height;
    // The position and the height always come first, followed by the type's other ports in their
    // own order. With inputs P, A and B the full list is P, A, B, which is the order the evaluator
    // is given.
    std::vector<const InputLink*> inputs{position};
    std::vector<const OutputLink*> outputs{height};
    if (full) {
        const Module& inputModule = *m_type->getInputModule();
        // Starts at 1 so that the position, already in the list, is not added twice.
        for (unsigned index = 1; index < inputModule.getInputCount(); ++index)
            inputs.push_back(inputModule.getInput(index));
        const Module& outputModule = *m_type->getOutputModule();
        for (unsigned index = 1; index < outputModule.getOutputCount(); ++index)
            outputs.push_back(outputModule.getOutput(index));
    }
    // Wraps the caller's sink so that the evaluator's messages carry the place of the type. It is
    // optional because there is nothing to add without a place, and it is declared outside the
    // test because `sink` refers to it until the evaluator is made.
    optional<PlacingSink> placed;
    if (pointer)
        placed.emplace(diagnostics, *pointer);
    // The cast gives both branches the same type, so the result is a reference to one of the two
    // sinks and not a copy.
    DiagnosticSink& sink = pointer ? static_cast<DiagnosticSink&>(*placed) : diagnostics;
    optional<cpu::Evaluator> evaluator;
    switch (kind) {
    case EvaluatorKind::Height:
        evaluator = cpu::Evaluator::create(*position, *height, sink);
        break;
    case EvaluatorKind::Full:
        evaluator = cpu::Evaluator::create(inputs, outputs, sink);
        break;
    case EvaluatorKind::Gradient:
        evaluator = cpu::Evaluator::createWithGradients(*position, *height, sink);
        break;
    case EvaluatorKind::FullGradient:
        evaluator = cpu::Evaluator::createWithGradients(inputs, outputs, sink);
        break;
    }
    if (!evaluator)
        return nullptr;
    // Moved to the heap, as the callers hand out an owning pointer, where null stands for failure.
    return std::make_unique<cpu::Evaluator>(std::move(*evaluator));
}

// Does the whole job for one text and reports through the result instead of throwing for lack of
// memory. An empty shader means failure, and the diagnostics say why.
CompileResult compile(std::string text, const CompileOptions& options)
{
    if (options.library == glsl::LibraryPlacement::Only) {
        // The library alone is asked for with an empty text. A text given with it is refused, not
        // ignored, so that a caller does not take the result for a shader of the document.
        if (text.empty())
            return compileNoiseLibrary(options);
        CompileResult refused;
        refused.diagnostics.push_back(
            {Severity::Error, "Error: The noise library alone takes no document\n", nullopt, nullopt});
        return refused;
    }
    // Declared outside the try block, so messages gathered before memory ran out are still
    // returned.
    DiagnosticList diagnostics;
    CompileResult result;
    // Out of memory is a failure like any other: the caller gets a message.
    try {
        if (const std::unique_ptr<Terrain> terrain = Terrain::read(std::move(text), options, diagnostics)) {
            // Both checks run before generation, so their warnings come first and are there even
            // if no shader can be made.
            terrain->checkParity(diagnostics);
            terrain->checkSignature(options.signature, diagnostics);
            result.shader = terrain->generateShader(options, diagnostics);
            // Set whether or not a shader came out, whereas the full description is filled in only
            // on success.
            result.functionName = terrain->getFunctionName(options);
            if (result.shader)
                result.function = terrain->describeFunction(options);
        }
    } catch (const std::bad_alloc&) {
        // Memory may run out after the shader was stored, while the function is being described.
        // Dropping the shader keeps the rule that a result with this error has none.
        result.shader.reset();
        diagnostics.error("Error: Out of memory\n");
    }
    result.diagnostics = diagnostics.take();
    return result;
}

// Needs no document, since the library depends only on the target, the prefix and the options.
// Each refusal leaves the shader empty with one error beside it.
CompileResult compileNoiseLibrary(const CompileOptions& options)
{
    DiagnosticList diagnostics;
    CompileResult result;
    // The compute targets go first, for the same reason as in generateShader: HLSL is reached by
    // elimination.
    if (options.target.isComputeShader()) {
        diagnostics.error(composeText("Error: The ", options.target.getName(),
                                      " target has no noise library of its own: its compute shader holds it\n"));
    } else if (options.target.getLanguage() == Language::Wgsl) {
        // An empty prefix means that the names stay as they are, so it skips the test that any
        // other prefix has to pass.
        if (!options.prefix.empty() && !wgsl::isUsableNamePrefix(options.prefix))
            diagnostics.error(
                composeText("Error: The prefix ", wgsl::describeUnusablePrefix(options.prefix), "\n"));
        else
            result.shader = wgsl::generateNoiseLibrary(options.prefix, options.gradient);
    } else if (!options.target.isGlsl()) {
        // The library with gradients has its own test for prefixes, as it defines other names that
        // a prefix must suit.
        const bool usable = options.gradient ? hlsl::isUsableGradientNamePrefix(options.prefix)
                                             : hlsl::isUsableNamePrefix(options.prefix);
        if (!options.prefix.empty() && !usable)
            diagnostics.error(
                composeText("Error: The prefix ", hlsl::describeUnusablePrefix(options.prefix), "\n"));
        else
            result.shader = hlsl::generateNoiseLibrary(options.prefix, options.gradient);
    } else if (!options.prefix.empty() && !glsl::isUsableNamePrefix(options.prefix)) {
        diagnostics.error(composeText("Error: The prefix ", glsl::describeUnusablePrefix(options.prefix), "\n"));
    } else {
        // Only the options that matter without a function are set: the dialect, the prefix, the
        // version line and the gradient. The rest keep their defaults.
        glsl::ShaderOptions shader;
        shader.target = options.target.getGlslDialect();
        shader.prefix = options.prefix;
        shader.versionLine = options.versionLine;
        shader.gradient = options.gradient;
        result.shader = glsl::generateNoiseLibrary(shader);
    }
    result.diagnostics = diagnostics.take();
    return result;
}

} // namespace orv
