#include "codegen/graphwalk.h"

#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"

#include <set>

namespace orv {

// Out of line, so that a walk's frame stays small: composite types nest the
// walks as deep as the types nest.
std::vector<const Module*> getWalkOrder(std::vector<const OutputLink*> outputs,
                                        const std::vector<const InputLink*>& boundInputs)
{
    return Module::getDependenciesSorted(outputs, std::set<const InputLink*>(boundInputs.begin(), boundInputs.end()));
}

CompositeBoundary::CompositeBoundary(const ModuleType& type)
{
    const Module& inputModule = *type.getInputModule();
    const Module& outputModule = *type.getOutputModule();
    m_inputs.reserve(type.getInputs().size());
    for (const auto& input : type.getInputs())
        m_inputs.push_back({*input, inputModule.getInput(input->getName())});
    m_outputs.reserve(type.getOutputs().size());
    for (const auto& output : type.getOutputs())
        m_outputs.push_back({*output, outputModule.getOutput(output->getName())});
}

} // namespace orv
