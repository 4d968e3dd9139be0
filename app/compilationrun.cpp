#include "compilationrun.h"

#include "glsl/shadergenerator.h"
#include "glsl/shadervalidation.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <iostream>
#include <utility>

namespace orv {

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
    // The document is about its first type; another type that happened to be
    // read is a helper of it, not a stand-in.
    const ModuleType* type = parser.getPrimaryType();
    if (type == nullptr) {
        std::cerr << "Error: The document's first module type could not be read\n";
        return 1;
    }
    if (const optional<std::string> problem = glsl::findShaderProblem(*type)) {
        std::cerr << *problem;
        return 1;
    }
    const glsl::ShaderEnds ends = glsl::getShaderEnds(*type);
    std::cout << glsl::generateShader(*ends.position, *ends.height, type->getName()) << "\n";
    // A full disk or a closed pipe must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "Error: Couldn't write the shader to standard output\n";
        return 1;
    }
    return 0;
}

} // namespace orv
