/*
 * Tests the names that a gradient function would add to a shader against a language's rule, passed
 * in as a callback. The first clash comes back as a finished message with the module type it
 * concerns; the function's own name is tried first, then its extra parameter, then the ports'
 * derivative names. A separate test tells whether one given name stays clear of the functions
 * called and the library's names.
 */
#include "codegen/gradientchecks.h"

#include "codegen/derivatives.h"
#include "codegen/functionports.h"
#include "codegen/usedtypes.h"
#include "diagnostics.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <algorithm>
#include <vector>

namespace orv {

optional<ShaderProblem> findGradientProblem(const ModuleType& type, bool fullSignature,
                                            const std::string& functionName, std::string_view nameInMessages,
                                            bool (*isUsableMadeName)(std::string_view name))
{
    const std::string gradientName = getGradientFunctionName(functionName.empty() ? type.getName() : functionName);
    if (!isUsableMadeName(gradientName))
        return ShaderProblem{composeText("Error: The gradient function's name cannot be used as ", nameInMessages,
                                         ": ", PrintableName{gradientName}, "\n"),
                             &type};
    // Without the full signature this clash is not looked for; with it, a port spelt like the
    // extra parameter would give the function two parameters of one name.
    if (fullSignature) {
        for (const FunctionPort& port : listFunctionPorts(type, true)) {
            if (port.name == kGradientParameter)
                return ShaderProblem{composeText("Error: Port name \"", kGradientParameter, "\" of module type \"",
                                                 PrintableName{type.getName()},
                                                 "\" is the gradient function's own parameter\n"),
                                     &type};
        }
    }
    const auto unusablePort = [nameInMessages](const std::string& port, const ModuleType& owner) {
        return ShaderProblem{composeText("Error: Port name \"", PrintableName{port}, "\" of module type \"",
                                         PrintableName{owner.getName()}, "\" cannot be used as ", nameInMessages,
                                         "\n"),
                             &owner};
    };
    // The problem points at the composite that owns the port, which may be a nested one and not
    // `type` itself.
    for (const ModuleType* owner : listTypeAndUsedComposites(type)) {
        for (const auto& input : owner->getInputs()) {
            // Only the X name is tried, so the check relies on the rule judging the Y name alike.
            if (!isUsableMadeName(getDerivativeName(input->getName(), Axis::X)))
                return unusablePort(input->getName(), *owner);
        }
        for (const auto& output : owner->getOutputs()) {
            if (!isUsableMadeName(getDerivativeName(output->getName(), Axis::X)))
                return unusablePort(output->getName(), *owner);
        }
    }
    return nullopt;
}

bool leavesGradientNamesFree(std::string_view name, std::string_view prefix,
                             const std::vector<std::string_view>& called,
                             const std::vector<std::string_view>& library)
{
    if (std::find(called.begin(), called.end(), name) != called.end())
        return false;
    // A name shorter than the prefix also leaves here, because `substr` then gives fewer
    // characters; the `substr` below therefore never starts past the end. An empty prefix lets
    // each name through to the library search.
    if (name.substr(0, prefix.size()) != prefix)
        return true;
    return std::find(library.begin(), library.end(), name.substr(prefix.size())) == library.end();
}

} // namespace orv
