#include "model/outputlink.h"

#include "model/inputlink.h"

#include <algorithm>
#include <vector>

namespace orv {

OutputLink::OutputLink(Module& owner, const ModuleOutput& output) : m_owner(owner), m_moduleOutput(output) {}

OutputLink::~OutputLink()
{
    destroying(*this);
}

InputLink* OutputLink::getLink(unsigned index) const
{
    return index < m_links.size() ? m_links[index] : nullptr;
}

void OutputLink::addLink(InputLink& input)
{
    m_links.push_back(&input);
    linksChanged(*this);
}

void OutputLink::removeLink(InputLink& input)
{
    // From this side, the input's unlink() clears its pointer and comes back
    // here, which removes it from the list; its linkChanged fires after that.
    // An input linked elsewhere is left alone.
    if (input.getOutputLink() == this) {
        input.unlink();
        return;
    }
    auto found = std::find(m_links.begin(), m_links.end(), &input);
    if (found == m_links.end())
        return;
    m_links.erase(found);
    linksChanged(*this);
}

void OutputLink::unlinkAll()
{
    // Subscribers may relink while we go; the snapshot keeps the walk sound.
    const std::vector<InputLink*> snapshot(m_links.begin(), m_links.end());
    for (InputLink* input : snapshot) {
        if (input->getOutputLink() == this)
            input->unlink();
    }
}

} // namespace orv
