#pragma once

#include "model/notification.h"
#include "model/signaltype.h"
#include "model/userdataprovider.h"

#include <string>

namespace orv {

class ModuleType;

/// An output port of a ModuleType: name and signal type.
/// Created and destroyed only by its type.
class ModuleOutput : public UserDataProvider {
public:
    ModuleOutput(std::string name, SignalType signalType, const ModuleType& moduleType);
    ~ModuleOutput() override;

    ModuleOutput(const ModuleOutput&) = delete;
    ModuleOutput& operator=(const ModuleOutput&) = delete;

    /// Fires first in the destructor.
    Notification<void(ModuleOutput&)> destroying;

    const std::string& getName() const { return m_name; }
    const SignalType& getSignalType() const { return m_signalType; }
    const ModuleType& getModuleType() const { return m_moduleType; }

private:
    std::string m_name;
    SignalType m_signalType;
    const ModuleType& m_moduleType;
};

} // namespace orv
