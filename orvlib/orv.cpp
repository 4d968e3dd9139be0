#include "orv.h"

#include "cpu/evaluator.h"
#include "glsl/shadergenerator.h"
#include "glsl/shadervalidation.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"
#include "printablename.h"

#include <new>
#include <utility>

namespace orv {

namespace {

std::string listUserTypeNames(const TypeManager& types)
{
    std::string names;
    for (const auto& type : types.getUserTypes())
        names += composeText(names.empty() ? "" : ", ", PrintableName{type->getName()});
    return names;
}

} // namespace

std::string_view getVersion()
{
    return ORV_VERSION;
}

Terrain::~Terrain() = default;

std::unique_ptr<Terrain> Terrain::read(std::string text, const CompileOptions& options, DiagnosticSink& diagnostics)
{
    DocumentParser parser(diagnostics);
    // Handed over: the text is not needed once the model is built.
    optional<std::unique_ptr<TypeManager>> types = parser.parseDocument(std::move(text));
    if (!types) {
        diagnostics.error(composeText("Error: Couldn't parse document: ", options.documentName, "\n"));
        return nullptr;
    }
    if ((*types)->getUserTypes().empty()) {
        diagnostics.error("Error: Empty document\n");
        return nullptr;
    }
    std::unique_ptr<Terrain> terrain(new Terrain);
    terrain->m_types = std::move(*types);
    for (const auto& type : terrain->m_types->getUserTypes()) {
        if (const optional<int> position = parser.getTypePosition(*type))
            terrain->m_positions.emplace(type.get(), *position);
    }
    if (!options.typeName.empty()) {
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

optional<std::string> Terrain::getPointerOf(const ModuleType& type) const
{
    const auto found = m_positions.find(&type);
    if (found == m_positions.end())
        return nullopt;
    return composeText("/moduleTypes/", found->second);
}

bool Terrain::canGenerateGlsl(Emission emission, DiagnosticSink& diagnostics,
                              optional<std::vector<const Module*>>& walkOrder) const
{
    if (const optional<glsl::ShaderProblem> problem = glsl::findShaderProblem(*m_type, emission, walkOrder)) {
        diagnostics.error(problem->text, getPointerOf(*problem->type));
        return false;
    }
    return true;
}

optional<std::string> Terrain::generateGlsl(glsl::Target target, DiagnosticSink& diagnostics,
                                            Emission emission) const
{
    optional<std::vector<const Module*>> walkOrder;
    if (!canGenerateGlsl(emission, diagnostics, walkOrder))
        return nullopt;
    const glsl::ShaderEnds ends = glsl::getShaderEnds(*m_type);
    return glsl::generateShader(*ends.position, *ends.height, m_type->getName(),
                                {target, emission, std::move(walkOrder), &diagnostics});
}

bool Terrain::writeGlsl(std::ostream& out, glsl::Target target, DiagnosticSink& diagnostics, Emission emission) const
{
    optional<std::vector<const Module*>> walkOrder;
    if (!canGenerateGlsl(emission, diagnostics, walkOrder))
        return false;
    const glsl::ShaderEnds ends = glsl::getShaderEnds(*m_type);
    glsl::writeShader(*ends.position, *ends.height, m_type->getName(), out,
                      {target, emission, std::move(walkOrder), &diagnostics});
    return true;
}

std::unique_ptr<cpu::Evaluator> Terrain::createEvaluator(DiagnosticSink& diagnostics) const
{
    const optional<std::string> pointer = getPointerOf(*m_type);
    const PrintableName name{m_type->getName()};
    const InputLink* position = m_type->getInputModule()->getInput(0u);
    const OutputLink* height = m_type->getOutputModule()->getOutput(0u);
    if (position == nullptr) {
        diagnostics.error(composeText("Error: Module type \"", name, "\" has no input to bind the position to\n"),
                          pointer);
        return nullptr;
    }
    if (height == nullptr) {
        diagnostics.error(composeText("Error: Module type \"", name, "\" has no output to take the height from\n"),
                          pointer);
        return nullptr;
    }
    std::string error;
    optional<cpu::Evaluator> evaluator = cpu::Evaluator::create(*position, *height, &error);
    if (!evaluator) {
        diagnostics.error(composeText("Error: ", PrintableName{error}, "\n"), pointer);
        return nullptr;
    }
    return std::make_unique<cpu::Evaluator>(std::move(*evaluator));
}

CompileResult compile(std::string text, const CompileOptions& options)
{
    DiagnosticList diagnostics;
    CompileResult result;
    // Out of memory is a failure like any other: the caller gets a message.
    try {
        if (const std::unique_ptr<Terrain> terrain = Terrain::read(std::move(text), options, diagnostics)) {
            result.shader = terrain->generateGlsl(options.target, diagnostics, options.emit);
            result.functionName = terrain->getType().getName();
        }
    } catch (const std::bad_alloc&) {
        result.shader.reset();
        diagnostics.error("Error: Out of memory\n");
    }
    result.diagnostics = diagnostics.take();
    return result;
}

} // namespace orv
