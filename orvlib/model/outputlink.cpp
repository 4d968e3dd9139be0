#include "model/outputlink.h"

#include "model/inputlink.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orv {

OutputLink::OutputLink(Module& owner, const ModuleOutput& output) : m_owner(owner), m_moduleOutput(output) {}

OutputLink::~OutputLink()
{
    destroying(*this);
}

InputLink* OutputLink::getLink(unsigned index) const
{
    return index < getLinkCount() ? m_links[m_firstLink + index] : nullptr;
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
    const auto first = m_links.begin() + static_cast<std::ptrdiff_t>(m_firstLink);
    const auto found = std::find(first, m_links.end(), &input);
    if (found == m_links.end())
        return;
    if (found != first) {
        m_links.erase(found);
    } else if (++m_firstLink * 2 > m_links.size()) {
        m_links.erase(m_links.begin(), m_links.begin() + static_cast<std::ptrdiff_t>(m_firstLink));
        m_firstLink = 0;
    }
    linksChanged(*this);
}

void OutputLink::unlinkAll()
{
    // Subscribers may relink while we go; the snapshot keeps the walk sound.
    const std::vector<InputLink*> snapshot(m_links.begin() + static_cast<std::ptrdiff_t>(m_firstLink), m_links.end());
    for (InputLink* input : snapshot) {
        if (input->getOutputLink() == this)
            input->unlink();
    }
}

} // namespace orv
