#include "wgsl/shadervalidation.h"

#include "codegen/functionports.h"
#include "codegen/usedtypes.h"
#include "diagnostics.h"
#include "model/moduletype.h"
#include "printablename.h"
#include "wgsl/wgslnames.h"

namespace orv::wgsl {

namespace {

// WGSL's limit on a function's parameters.
constexpr std::size_t kMaxParameters = 255;

ShaderProblem describeTooManyParameters(const ModuleType& owner, std::size_t parameters)
{
    return ShaderProblem{composeText("Error: The WGSL gradient function of module type \"",
                                     PrintableName{owner.getName()}, "\" would take ", parameters,
                                     " parameters, more than WGSL's ", kMaxParameters, "\n"),
                         &owner};
}

// The gradient function of a full signature takes `gradient` beside the
// ports; with Emission::Functions, the gradient twin of each composite type
// used takes each port with its two derivatives.
optional<ShaderProblem> findTooManyParameters(const ModuleType& type, Emission emission, bool fullSignature)
{
    if (fullSignature) {
        const std::size_t parameters = listFunctionPorts(type, true).size() + 1;
        if (parameters > kMaxParameters)
            return describeTooManyParameters(type, parameters);
    }
    if (emission != Emission::Functions)
        return nullopt;
    for (const ModuleType* owner : listTypeAndUsedComposites(type)) {
        const std::size_t twinParameters = 3 * (owner->getInputs().size() + owner->getOutputs().size());
        if (owner != &type && twinParameters > kMaxParameters)
            return describeTooManyParameters(*owner, twinParameters);
    }
    return nullopt;
}

} // namespace

const LanguageNames& getWgslNames()
{
    static const LanguageNames names{"a WGSL name", &isUsableWgslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

// The names the generator makes for the gradient function begin with
// "orv_id_dx_" or end with "_gradient", so no keyword or built-in is among
// them: only their length can make them unusable.
const LanguageNames& getWgslGradientNames()
{
    static const LanguageNames names{"a WGSL name", &isUsableWgslGradientName, &isUsableNamePrefix,
                                     &describeUnusablePrefix, &isWgslIdentifier};
    return names;
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming,
                                          optional<std::vector<const Module*>>& walkOrder)
{
    if (optional<ShaderProblem> problem = orv::findShaderProblem(
            type, emission, fullSignature, naming, naming.gradient ? getWgslGradientNames() : getWgslNames(),
            walkOrder))
        return problem;
    return naming.gradient ? findTooManyParameters(type, emission, fullSignature) : nullopt;
}

} // namespace orv::wgsl
