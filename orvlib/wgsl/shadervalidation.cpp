#include "wgsl/shadervalidation.h"

#include "codegen/derivatives.h"
#include "codegen/functionports.h"
#include "codegen/inliningestimate.h"
#include "diagnostics.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "printablename.h"
#include "wgsl/noiselibrary.h"
#include "wgsl/shadergenerator.h"
#include "wgsl/wgslgenerator.h"
#include "wgsl/wgslnames.h"

#include <algorithm>
#include <unordered_set>

namespace orv::wgsl {

namespace {

// Whether a port of that name would break the gradient function: its
// derivative variables are no identifier, it hides a function that a
// derivative rule or a gradient part calls, or, after the prefix, it is the
// name of a gradient part.
bool breaksGradientFunction(const std::string& name, std::string_view prefix)
{
    if (!isWgslIdentifier(getDerivativeName(name, Axis::X)))
        return true;
    const std::vector<std::string_view>& called = listGradientCalledFunctions();
    if (std::find(called.begin(), called.end(), name) != called.end())
        return true;
    const std::vector<std::string_view> parts = listAllNoiseLibraryNames(true);
    return name.compare(0, prefix.size(), prefix) == 0 &&
           std::find(parts.begin(), parts.end(), std::string_view(name).substr(prefix.size())) != parts.end();
}

// WGSL's limit on a function's parameters.
constexpr std::size_t kMaxParameters = 255;

ShaderProblem describeTooManyParameters(const ModuleType& owner, std::size_t parameters)
{
    return ShaderProblem{composeText("Error: The WGSL gradient function of module type \"",
                                     PrintableName{owner.getName()}, "\" would take ", parameters,
                                     " parameters, more than WGSL's ", kMaxParameters, "\n"),
                         &owner};
}

// The first port of `type` or of a composite type it uses that breaks the
// gradient function, or with Emission::Functions a used type whose gradient
// twin, each port with its two derivatives, would take more parameters than
// WGSL allows; without recursion, as types may nest many thousands deep.
optional<ShaderProblem> findGradientPortProblem(const ModuleType& type, Emission emission, std::string_view prefix)
{
    std::unordered_set<const ModuleType*> seen{&type};
    std::vector<const ModuleType*> pending{&type};
    while (!pending.empty()) {
        const ModuleType& owner = *pending.back();
        pending.pop_back();
        const std::size_t twinParameters = 3 * (owner.getInputs().size() + owner.getOutputs().size());
        if (emission == Emission::Functions && &owner != &type && twinParameters > kMaxParameters)
            return describeTooManyParameters(owner, twinParameters);
        std::vector<const std::string*> names;
        for (const auto& input : owner.getInputs())
            names.push_back(&input->getName());
        for (const auto& output : owner.getOutputs())
            names.push_back(&output->getName());
        for (const std::string* name : names) {
            if (breaksGradientFunction(*name, prefix))
                return ShaderProblem{composeText("Error: Port name \"", PrintableName{*name}, "\" of module type \"",
                                                 PrintableName{owner.getName()},
                                                 "\" cannot be used as a WGSL name\n"),
                                     &owner};
        }
        if (const Graph* graph = owner.getGraph()) {
            for (unsigned index = 0; index < graph->getModuleCount(); ++index) {
                const ModuleType& used = graph->getModule(index)->getType();
                if (used.isComposite() && seen.insert(&used).second)
                    pending.push_back(&used);
            }
        }
    }
    return nullopt;
}

// What the gradient function adds: its name, its last parameter beside the
// full signature's ports, and what every port's name must leave free.
optional<ShaderProblem> findGradientProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                            const ShaderNaming& naming)
{
    const std::string gradientName =
        getGradientFunctionName(naming.functionName.empty() ? type.getName() : naming.functionName);
    if (!isUsableWgslName(gradientName, naming.prefix) || breaksGradientFunction(gradientName, naming.prefix))
        return ShaderProblem{composeText("Error: The gradient function's name cannot be used as a WGSL name: ",
                                         PrintableName{gradientName}, "\n"),
                             &type};
    if (fullSignature) {
        const std::vector<FunctionPort> ports = listFunctionPorts(type, fullSignature);
        for (const FunctionPort& port : ports) {
            if (port.name == kGradientParameter)
                return ShaderProblem{composeText("Error: Port name \"", kGradientParameter, "\" of module type \"",
                                                 PrintableName{type.getName()},
                                                 "\" is the gradient function's own parameter\n"),
                                     &type};
        }
        if (ports.size() + 1 > kMaxParameters)
            return describeTooManyParameters(type, ports.size() + 1);
    }
    return findGradientPortProblem(type, emission, naming.prefix);
}

} // namespace

const LanguageNames& getWgslNames()
{
    static const LanguageNames names{"a WGSL name", &isUsableWgslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming, bool gradient,
                                          optional<std::vector<const Module*>>& walkOrder)
{
    if (optional<ShaderProblem> problem =
            orv::findShaderProblem(type, emission, fullSignature, naming, getWgslNames(), walkOrder))
        return problem;
    if (!gradient)
        return nullopt;
    if (optional<ShaderProblem> problem = findGradientProblem(type, emission, fullSignature, naming))
        return problem;
    // The gradient function writes each module's derivatives beside its
    // text: under twice the height function again.
    if (3 * InliningEstimate::of(*walkOrder, emission).textSize > kMaxShaderBytes)
        return ShaderProblem{composeText("Error: The shader would exceed ", kMaxShaderBytes >> 20, " MiB: ",
                                         emission == Emission::Inline ? "the module types inline too many modules"
                                                                      : "the document has too many modules",
                                         "\n"),
                             &type};
    return nullopt;
}

} // namespace orv::wgsl
