#include "glsl/shadergenerator.h"

#include "codegen/statements.h"
#include "glsl/glslgenerator.h"
#include "glsl/noiselibrary.h"

#include <sstream>

namespace orv::glsl {

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName)
{
    // A fresh stream: literals rely on its default floating-point format.
    std::ostringstream os;
    GlslGenerator generator;
    os << kSimplexNoiseText << kFbm2dText << kRidgedMultifractalText << kHybridMultifractalText;

    // Drawn first, so that they are always numbered 0 and 1.
    const std::string position = "pos_" + generator.getUniqueId();
    const std::string height = "height_" + generator.getUniqueId();

    os << "void " << functionName << "(in vec2 " << position << ", out float height){\n";
    generator.genModules({{position, &positionInput}}, {{height, &heightOutput}}, os);
    genVariableCopy(generator, "height", height, os);
    os << "}\n";
    return os.str();
}

} // namespace orv::glsl
