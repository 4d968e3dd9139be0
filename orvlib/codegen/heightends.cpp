/*
 * Finds the two links between which a type's height is computed, checks that they fit, and words
 * the failure. The check yields only an enumerator, and the message is built later from the type,
 * whose ends are then looked up again. A caller must therefore pass the same type, unchanged, to
 * both steps.
 */
#include "codegen/heightends.h"

#include "diagnostics.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "printablename.h"

namespace orv {

HeightEnds getHeightEnds(const ModuleType& type)
{
    HeightEnds ends;
    if (const Module* inputs = type.getInputModule())
        ends.position = inputs->getInput(0u);
    if (const Module* outputs = type.getOutputModule())
        ends.height = outputs->getOutput(0u);
    return ends;
}

optional<HeightEndsProblem> findHeightEndsProblem(const HeightEnds& ends)
{
    // Both null tests come before the component tests, which dereference the links.
    if (ends.position == nullptr)
        return HeightEndsProblem::NoPosition;
    if (ends.height == nullptr)
        return HeightEndsProblem::NoHeight;
    // A three-component position is reported here even when the height has a wrong count too.
    if (ends.position->getModuleInput().getSignalType().getDimensionality() != kPositionComponents)
        return HeightEndsProblem::PositionComponents;
    if (ends.height->getModuleOutput().getSignalType().getDimensionality() != kHeightComponents)
        return HeightEndsProblem::HeightComponents;
    return nullopt;
}

std::string describeHeightEndsProblem(const ModuleType& type, HeightEndsProblem problem)
{
    const PrintableName name{type.getName()};
    const HeightEnds ends = getHeightEnds(type);
    // The two component cases dereference an end without a test, so `problem` must be one found
    // for this type's ends.
    switch (problem) {
    case HeightEndsProblem::NoPosition:
        return composeText("Error: Module type \"", name, "\" has no input to bind the position to\n");
    case HeightEndsProblem::NoHeight:
        return composeText("Error: Module type \"", name, "\" has no output to take the height from\n");
    case HeightEndsProblem::PositionComponents:
        return composeText("Error: Input \"", PrintableName{ends.position->getModuleInput().getName()},
                           "\" of module type \"", name, "\" must have ", kPositionComponents,
                           " components to take the position\n");
    case HeightEndsProblem::HeightComponents:
        return composeText("Error: Output \"", PrintableName{ends.height->getModuleOutput().getName()},
                           "\" of module type \"", name, "\" must have ", kHeightComponents,
                           " component to give the height\n");
    }
    // Each enumerator returns above; only a value outside the enumeration would get here, and it
    // gives an empty message.
    return {};
}

} // namespace orv
