#include "compilationrun.h"

#include "glslnamecheck.h"

#include "codegen/inliningestimate.h"
#include "glsl/glslnames.h"
#include "glsl/shadergenerator.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <cstdint>
#include <iostream>
#include <utility>

namespace orv {

namespace {

// Beyond these a document is refused rather than compiled: the text would not
// fit in memory, or the nested inlining would not fit on the stack.
constexpr std::uint64_t kMaxShaderBytes = std::uint64_t(256) << 20;
constexpr std::uint64_t kMaxNestingDepth = 1000;

/// The type that the document is about: the one registered from its first
/// entry, or else the first type registered at all.
const ModuleType& chooseTypeToCompile(const DocumentParser& parser, const TypeManager& typeManager)
{
    if (const ModuleType* primary = parser.getPrimaryType()) {
        return *primary;
    }
    return *typeManager.getUserTypes().front();
}

} // namespace

int compileDocument(const std::string& path, std::string content)
{
    DocumentParser parser;
    // Handed over: the text is not needed once the model is built.
    optional<std::unique_ptr<TypeManager>> typeManager = parser.parseDocument(std::move(content));
    if (!typeManager) {
        std::cerr << "Error: Couldn't parse document: " << path << "\n";
        return 1;
    }
    if ((*typeManager)->getUserTypes().empty()) {
        std::cerr << "Error: Empty document\n";
        return 1;
    }
    const ModuleType& type = chooseTypeToCompile(parser, **typeManager);
    const Graph& graph = *type.getGraph();
    const InputLink* position = graph.getModule("inputs")->getInput(0u);
    const OutputLink* height = graph.getModule("outputs")->getOutput(0u);
    if (position == nullptr) {
        std::cerr << "Error: Module type \"" << type.getName() << "\" has no input to bind the position to\n";
        return 1;
    }
    if (height == nullptr) {
        std::cerr << "Error: Module type \"" << type.getName() << "\" has no output to take the height from\n";
        return 1;
    }
    if (!glsl::isUsableGlslName(type.getName())) {
        std::cerr << "Error: Module type name cannot be used as a GLSL name: " << type.getName() << "\n";
        return 1;
    }
    if (const optional<UnusablePortName> unusable = findUnusablePortName(type)) {
        std::cerr << "Error: Port name \"" << unusable->portName << "\" of module type \"" << unusable->typeName
                  << "\" cannot be used as a GLSL name\n";
        return 1;
    }
    const InliningEstimate estimate = InliningEstimate::of(*position, *height);
    if (estimate.nestingDepth > kMaxNestingDepth) {
        std::cerr << "Error: Module types nest deeper than " << kMaxNestingDepth << " levels\n";
        return 1;
    }
    if (estimate.textSize > kMaxShaderBytes) {
        std::cerr << "Error: The shader would exceed " << (kMaxShaderBytes >> 20)
                  << " MiB: the module types inline too many modules\n";
        return 1;
    }
    std::cout << glsl::generateShader(*position, *height, type.getName()) << "\n";
    // A full disk or a closed pipe must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

} // namespace orv
