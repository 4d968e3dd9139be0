#include "model/outputlink.h"

#include "model/inputlink.h"
#include "model/module.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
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
    ++m_owner.m_downstreamLinkCount;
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
    if (m_firstLink < m_links.size() && m_links[m_firstLink] == &input) {
        if (++m_firstLink * 2 > m_links.size()) {
            m_links.erase(m_links.begin(), m_links.begin() + static_cast<std::ptrdiff_t>(m_firstLink));
            m_firstLink = 0;
        }
    } else {
        // Searched from the back: an input relinked right after linking (a
        // document that names an input twice) is the newest link, and a wide
        // fan-out must not be scanned from its front for it each time.
        const auto last = m_links.rend() - static_cast<std::ptrdiff_t>(m_firstLink);
        const auto found = std::find(m_links.rbegin(), last, &input);
        if (found == last)
            return;
        m_links.erase(std::next(found).base());
    }
    --m_owner.m_downstreamLinkCount;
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
