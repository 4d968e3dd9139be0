#include "render/driverlimits.h"

#include "codegen/inliningestimate.h"
#include "cpu/programcompiler.h"
#include "glsl/shadervalidation.h"
#include "model/module.h"

namespace orv::render {

optional<std::string> findDriverLimitProblem(const ModuleType& type)
{
    const glsl::ShaderEnds ends = glsl::getShaderEnds(type);
    // Without its ends a type makes no shader at all, as its generation says.
    if (ends.position == nullptr || ends.height == nullptr)
        return nullopt;
    const InliningEstimate inlined =
        InliningEstimate::of(Module::getDependenciesSorted({ends.height}, {ends.position}), Emission::Inline);
    if (inlined.nestingDepth > cpu::kMaxNestingDepth)
        return cpu::describeTooDeep();
    if (inlined.expandedModules > cpu::kMaxModuleInstances)
        return cpu::describeTooManyModules();
    if (inlined.textSize > glsl::kMaxShaderBytes)
        return glsl::describeShaderTooLarge(Emission::Inline);
    return nullopt;
}

} // namespace orv::render
