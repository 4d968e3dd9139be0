/*
 * Lists the ports of a compiled type's function and builds the GraphFunction over them.
 * listFunctionPorts gives either the two height ends or every port; the same list then serves
 * sortPortDependencies, for the modules to compute, and makePortsFunction, for parameters and
 * variables. Inputs come before outputs in it.
 */
#include "codegen/functionports.h"

#include "codegen/heightends.h"
#include "codegen/inlinegenerator.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <set>

namespace orv {

namespace {

FunctionPort describeInput(std::string name, const InputLink& link)
{
    return {std::move(name), true, link.getModuleInput().getSignalType().getDimensionality(), &link, nullptr};
}

FunctionPort describeOutput(std::string name, const OutputLink& link)
{
    return {std::move(name), false, link.getModuleOutput().getSignalType().getDimensionality(), nullptr, &link};
}

} // namespace

std::vector<FunctionPort> listFunctionPorts(const ModuleType& type, bool full)
{
    if (!full) {
        // Both ends are dereferenced unchecked, which is why the type must have them.
        const HeightEnds ends = getHeightEnds(type);
        return {describeInput(kHeightPositionPort, *ends.position), describeOutput("height", *ends.height)};
    }
    const Module& inputs = *type.getInputModule();
    const Module& outputs = *type.getOutputModule();
    std::vector<FunctionPort> ports;
    ports.reserve(inputs.getInputCount() + outputs.getOutputCount());
    for (unsigned index = 0; index < inputs.getInputCount(); ++index) {
        const InputLink& link = *inputs.getInput(index);
        ports.push_back(describeInput(link.getModuleInput().getName(), link));
    }
    for (unsigned index = 0; index < outputs.getOutputCount(); ++index) {
        const OutputLink& link = *outputs.getOutput(index);
        ports.push_back(describeOutput(link.getModuleOutput().getName(), link));
    }
    return ports;
}

std::vector<const Module*> sortPortDependencies(const std::vector<FunctionPort>& ports)
{
    // The outputs keep their port order, while the inputs only form a set of links at which the
    // search stops.
    std::vector<const OutputLink*> outputs;
    std::set<const InputLink*> inputs;
    for (const FunctionPort& port : ports) {
        if (port.isInput)
            inputs.insert(port.input);
        else
            outputs.push_back(port.output);
    }
    return Module::getDependenciesSorted(outputs, inputs);
}

GraphFunction makePortsFunction(std::string name, const std::vector<FunctionPort>& ports, bool full,
                                InlineGenerator& generator)
{
    GraphFunction function{std::move(name), {}, {}};
    // Both identifiers are drawn before the loop, in separate statements that fix their order, and
    // even when the position's goes unused. Moving either would renumber the variables and break
    // the match with kHeightPositionPort.
    const std::string position = "pos_" + generator.getUniqueId();
    const std::string height = "height_" + generator.getUniqueId();
    for (const FunctionPort& port : ports) {
        Parameter declared{SignalType(port.components), port.name};
        if (port.isInput) {
            std::string variable;
            // Without `full` the input's variable stays empty. With `full`, a fresh generator, two
            // inputs and two outputs, the inputs take numbers 0 and 2, and the outputs 1 and 3.
            if (full)
                variable = function.inputs.empty() ? position : generator.getUniqueId();
            function.inputs.push_back({std::move(declared), port.input, std::move(variable)});
        } else {
            // The first output takes the height variable, whatever its port is called, so the
            // emptiness test has to come before the push.
            std::string variable = function.outputs.empty() ? height : generator.getUniqueId();
            function.outputs.push_back({std::move(declared), std::move(variable), port.output});
        }
    }
    return function;
}

} // namespace orv
