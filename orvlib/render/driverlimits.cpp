/*
 * Judges from the estimated size of a type's inlined form whether its shader may go to a GPU
 * driver, without generating any text.
 */
#include "render/driverlimits.h"

#include "codegen/heightends.h"
#include "codegen/inliningestimate.h"
#include "codegen/nestinglimit.h"
#include "cpu/programcompiler.h"
#include "glsl/shadervalidation.h"
#include "model/module.h"

namespace orv::render {

optional<DriverLimitProblem> findDriverLimitProblem(const ModuleType& type)
{
    const HeightEnds ends = getHeightEnds(type);
    // Without its ends a type makes no shader at all, as its generation says.
    const optional<HeightEndsProblem> problem = findHeightEndsProblem(ends);
    // Only these two problems end the check here; the estimate below starts from both ends.
    if (problem == HeightEndsProblem::NoPosition || problem == HeightEndsProblem::NoHeight)
        return nullopt;
    // The estimate covers the modules that the height end depends on, with the position end given
    // as where they start.
    const InliningEstimate inlined =
        InliningEstimate::of(Module::getDependenciesSorted({ends.height}, {ends.position}), Emission::Inline);
    // The first limit exceeded gives the message, so a type that is both too deep and too large is
    // reported as too deep.
    if (nestsTooDeep(inlined.nestingDepth))
        return DriverLimitProblem{describeTooDeepNesting(), true};
    if (inlined.expandedModules > cpu::kMaxModuleInstances)
        return DriverLimitProblem{cpu::describeTooManyModules(), true};
    // This limit concerns the text alone, which is why refusedByCpu is false here.
    if (inlined.textSize > glsl::kMaxShaderBytes)
        return DriverLimitProblem{glsl::describeShaderTooLarge(Emission::Inline), false};
    return nullopt;
}

} // namespace orv::render
