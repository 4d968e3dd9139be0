/*
 * Builds the parameter list that a shader function's first line is written from. The height
 * signature takes the two ends that getHeightEnds finds; the full one walks the ports of the
 * graph's "inputs" and then its "outputs" module. Both go through describeInput and
 * describeOutput, which keep a pointer to the link without owning it, so a list is usable only
 * while those links exist. Signature names are looked up, given and listed from one table.
 */
#include "glsl/functionsignature.h"

#include "codegen/heightends.h"
#include "codegen/namedchoices.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <iterator>

namespace orv::glsl {

namespace {

// In the order of the enumeration.
constexpr const char* kSignatureNames[] = {"height", "full"};

FunctionParameter describeInput(std::string name, const InputLink& link)
{
    FunctionParameter parameter;
    parameter.name = std::move(name);
    parameter.direction = FunctionParameter::Direction::In;
    parameter.components = link.getModuleInput().getSignalType().getDimensionality();
    parameter.defaultValue = link.getUnlinkedValue().getComponents();
    parameter.input = &link;
    return parameter;
}

FunctionParameter describeOutput(std::string name, const OutputLink& link)
{
    FunctionParameter parameter;
    parameter.name = std::move(name);
    parameter.direction = FunctionParameter::Direction::Out;
    parameter.components = link.getModuleOutput().getSignalType().getDimensionality();
    parameter.output = &link;
    return parameter;
}

} // namespace

optional<Signature> findSignature(std::string_view name)
{
    return findNamedChoice<Signature>(kSignatureNames, name);
}

// The enumerator's value is the index, unchecked: Height is 0 and gives "height", Full is 1 and
// gives "full".
const char* getSignatureName(Signature signature) { return kSignatureNames[static_cast<std::size_t>(signature)]; }

std::string listSignatureNames()
{
    return listChoiceNames(kSignatureNames);
}

std::vector<FunctionParameter> listHeightParameters(const InputLink& position, const OutputLink& height)
{
    return {describeInput(std::string(kHeightPositionParameter), position), describeOutput("height", height)};
}

std::vector<FunctionParameter> listFunctionParameters(const ModuleType& type, Signature signature)
{
    // The ends are dereferenced without a test, which is why the type must have a position input
    // and a height output.
    if (signature == Signature::Height) {
        const HeightEnds ends = getHeightEnds(type);
        return listHeightParameters(*ends.position, *ends.height);
    }
    const Graph& graph = *type.getGraph();
    const Module& inputs = *graph.getModule("inputs");
    const Module& outputs = *graph.getModule("outputs");
    std::vector<FunctionParameter> parameters;
    parameters.reserve(inputs.getInputCount() + outputs.getOutputCount());
    // Port order becomes parameter order, inputs before outputs; callers of the function pass
    // arguments by that order.
    for (unsigned index = 0; index < inputs.getInputCount(); ++index) {
        const InputLink& link = *inputs.getInput(index);
        parameters.push_back(describeInput(link.getModuleInput().getName(), link));
    }
    for (unsigned index = 0; index < outputs.getOutputCount(); ++index) {
        const OutputLink& link = *outputs.getOutput(index);
        parameters.push_back(describeOutput(link.getModuleOutput().getName(), link));
    }
    return parameters;
}

} // namespace orv::glsl
