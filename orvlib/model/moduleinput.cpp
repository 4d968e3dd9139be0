/*
 * Builds an input port and announces its destruction.
 */
#include "model/moduleinput.h"

#include <utility>

namespace orv {

// Member declaration order matters: the signal type is read before the value moves.
ModuleInput::ModuleInput(std::string name, SignalValue defaultValue, const ModuleType& moduleType)
    : m_name(std::move(name))
    , m_signalType(defaultValue.getSignalType())
    , m_defaultValue(std::move(defaultValue))
    , m_moduleType(moduleType)
{
}

ModuleInput::~ModuleInput()
{
    destroying(*this);
}

} // namespace orv
