/*
 * Turns the rows of the constant catalogue into module types, one per row, adding ports in the
 * order the row lists them and handing ownership to the caller.
 */
#include "model/builtintypes.h"

#include "model/moduletype.h"

#include <vector>

namespace orv {

namespace {

std::unique_ptr<ModuleType> createType(const BuiltinDefinition& definition)
{
    auto type = std::make_unique<ModuleType>(definition.name, definition.identity, definition.description);
    for (const BuiltinInput& input : definition.inputs) {
        if (input.defaultValue == 0.0f) {
            type->addInput(input.name, SignalType(input.width));
        } else {
            // Repeats the default for each component: rhs of div4, with width 4 and default 1,
            // becomes [1, 1, 1, 1].
            type->addInput(input.name, SignalValue(std::vector<float>(input.width, input.defaultValue)));
        }
    }
    for (const BuiltinOutput& output : definition.outputs) {
        type->addOutput(output.name, SignalType(output.width));
    }
    return type;
}

} // namespace

std::vector<std::unique_ptr<ModuleType>> createBuiltinTypes()
{
    std::vector<std::unique_ptr<ModuleType>> types;
    types.reserve(kBuiltinTypeCount);
    for (const BuiltinDefinition& definition : getBuiltinDefinitions()) {
        types.push_back(createType(definition));
    }
    return types;
}

} // namespace orv
