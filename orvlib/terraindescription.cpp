/*
 * Copies a terrain type's name and ports into a plain TypeDescription, so a caller can read them
 * without the model's classes.
 */
#include "orv.h"

#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"

namespace orv {

TypeDescription Terrain::describe() const
{
    TypeDescription description;
    description.name = m_type->getName();
    for (const std::unique_ptr<ModuleInput>& input : m_type->getInputs())
        description.inputs.push_back({input->getName(), input->getSignalType().getDimensionality(),
                                      input->getDefaultValue().getComponents()});
    // Outputs go through the same port structure as inputs, with the default left empty because
    // only inputs have one.
    for (const std::unique_ptr<ModuleOutput>& output : m_type->getOutputs())
        description.outputs.push_back({output->getName(), output->getSignalType().getDimensionality(), {}});
    return description;
}

} // namespace orv
