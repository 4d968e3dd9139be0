#pragma once

#include "model/notification.h"
#include "model/signalvalue.h"
#include "model/storedsignalvalue.h"
#include "model/userdataprovider.h"

namespace orv {

class Module;
class ModuleInput;
class OutputLink;

/// The per-module end of an input port: linked to exactly one output link,
/// or unlinked with its own value standing in.
class InputLink : public UserDataProvider {
public:
    /// Unlinked, with the port's default as value. Whenever it fires
    /// `linkChanged` or `unlinkedValueChanged`, `changed` has fired first on
    /// its owner and every module downstream, before any subscriber hears of
    /// the link itself.
    InputLink(Module& owner, const ModuleInput& input);
    /// Fires `destroying`. The link must be unlinked already.
    ~InputLink() override;

    InputLink(const InputLink&) = delete;
    InputLink& operator=(const InputLink&) = delete;

    Notification<void(InputLink&)> linkChanged;
    Notification<void(InputLink&)> unlinkedValueChanged;
    Notification<void(InputLink&)> destroying;

    Module& getOwner() { return m_owner; }
    const Module& getOwner() const { return m_owner; }
    const ModuleInput& getModuleInput() const { return m_moduleInput; }
    /// Null when unlinked.
    OutputLink* getOutputLink() const { return m_outputLink; }

    /// False, with no change, when already linked to `output` or when the
    /// dimensionalities differ; relinking passes through unlinked.
    bool link(OutputLink& output);
    void unlink();

    SignalValue getUnlinkedValue() const { return m_unlinkedValue.get(); }
    /// The unlinked value into `value`, in place, for a caller that reads
    /// many; false, with no change, when `value` is not of the port's type.
    bool copyUnlinkedValueTo(SignalValue& value) const { return m_unlinkedValue.copyTo(value); }
    /// False, with no change, for a value of another dimensionality; notifies
    /// also when the value does not change.
    bool setUnlinkedValue(const SignalValue& value);

private:
    void propagateChange();
    void notifyLinkChanged();

    Module& m_owner;
    const ModuleInput& m_moduleInput;
    OutputLink* m_outputLink = nullptr;
    StoredSignalValue m_unlinkedValue;
};

} // namespace orv
