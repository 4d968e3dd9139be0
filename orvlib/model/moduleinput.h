#pragma once

#include "model/notification.h"
#include "model/signalvalue.h"
#include "model/userdataprovider.h"

#include <string>

namespace orv {

class ModuleType;

/// An input port of a ModuleType: name, signal type and default value.
/// Created and destroyed only by its type.
class ModuleInput : public UserDataProvider {
public:
    ModuleInput(std::string name, SignalValue defaultValue, const ModuleType& moduleType);
    ~ModuleInput() override;

    ModuleInput(const ModuleInput&) = delete;
    ModuleInput& operator=(const ModuleInput&) = delete;

    /// Fires first in the destructor.
    Notification<void(ModuleInput&)> destroying;

    const std::string& getName() const { return m_name; }
    const SignalType& getSignalType() const { return m_signalType; }
    const SignalValue& getDefaultValue() const { return m_defaultValue; }
    const ModuleType& getModuleType() const { return m_moduleType; }

private:
    std::string m_name;
    SignalType m_signalType;
    SignalValue m_defaultValue;
    const ModuleType& m_moduleType;
};

} // namespace orv
