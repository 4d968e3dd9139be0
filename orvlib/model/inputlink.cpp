#include "model/inputlink.h"

#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/outputlink.h"

namespace orv {

InputLink::InputLink(Module& owner, const ModuleInput& input)
    : m_owner(owner), m_moduleInput(input), m_unlinkedValue(input.getDefaultValue())
{
}

InputLink::~InputLink()
{
    destroying(*this);
}

bool InputLink::link(OutputLink& output)
{
    if (m_outputLink == &output)
        return false;
    if (!m_moduleInput.getSignalType().isConvertibleTo(output.getModuleOutput().getSignalType()))
        return false;
    unlink();
    m_outputLink = &output;
    output.addLink(*this);
    notifyLinkChanged();
    return true;
}

void InputLink::unlink()
{
    if (!m_outputLink)
        return;
    OutputLink* output = m_outputLink;
    m_outputLink = nullptr;
    output->removeLink(*this);
    notifyLinkChanged();
}

bool InputLink::setUnlinkedValue(const SignalValue& value)
{
    // The unlinked value always has the port's type.
    if (!value.getSignalType().isConvertibleTo(m_unlinkedValue.getSignalType()))
        return false;
    m_unlinkedValue.set(value);
    propagateChange();
    unlinkedValueChanged(*this);
    return true;
}

void InputLink::notifyLinkChanged()
{
    propagateChange();
    linkChanged(*this);
}

void InputLink::propagateChange()
{
    if (!m_owner.m_propagatesChanges)
        return;
    // A module with nothing downstream, as every module is while a document
    // is read, is its own only descendant: no walk.
    if (m_owner.getDownstreamLinkCount() == 0) {
        m_owner.changed(m_owner);
        return;
    }
    m_owner.traverseDescendants([](Module& module) { module.changed(module); });
}

} // namespace orv
