#include "codegen/graphwalk.h"

#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"

namespace orv {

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
