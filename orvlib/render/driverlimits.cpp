/*
 * Estimates the inlined shader from the sorted dependencies of its two end modules, then holds
 * nesting depth, module count and text size against fixed limits. The first limit exceeded gives
 * the answer.
 */
#include "render/driverlimits.h"

#include "codegen/inliningestimate.h"
#include "cpu/programcompiler.h"
#include "glsl/shadervalidation.h"
#include "model/module.h"

namespace orv::render {

optional<DriverLimitProblem> findDriverLimitProblem(const ModuleType& type)
{
    const glsl::ShaderEnds ends = glsl::getShaderEnds(type);
    // Without its ends a type makes no shader at all, as its generation says.
    if (ends.position == nullptr || ends.height == nullptr)
        return nullopt;
    const InliningEstimate inlined =
        InliningEstimate::of(Module::getDependenciesSorted({ends.height}, {ends.position}), Emission::Inline);
    // Reaching a limit exactly is still allowed. The two CPU limits come first, so a type that
    // also breaks the text limit is reported as refused by the CPU.
    if (inlined.nestingDepth > cpu::kMaxNestingDepth)
        return DriverLimitProblem{cpu::describeTooDeep(), true};
    if (inlined.expandedModules > cpu::kMaxModuleInstances)
        return DriverLimitProblem{cpu::describeTooManyModules(), true};
    if (inlined.textSize > glsl::kMaxShaderBytes)
        return DriverLimitProblem{glsl::describeShaderTooLarge(Emission::Inline), false};
    return nullopt;
}

} // namespace orv::render
