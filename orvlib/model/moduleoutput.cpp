/*
 * Builds an output port and fires its destruction notice while the port's members are still
 * intact.
 */
#include "model/moduleoutput.h"

#include <utility>

namespace orv {

ModuleOutput::ModuleOutput(std::string name, SignalType signalType, const ModuleType& moduleType)
    : m_name(std::move(name)), m_signalType(signalType), m_moduleType(moduleType)
{
}

ModuleOutput::~ModuleOutput()
{
    destroying(*this);
}

} // namespace orv
