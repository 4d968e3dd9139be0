#pragma once

#include "model/notification.h"
#include "model/userdataprovider.h"

#include <cstddef>
#include <vector>

namespace orv {

class InputLink;
class Module;
class ModuleOutput;

/// The per-module end of an output port, feeding any number of input links.
class OutputLink : public UserDataProvider {
public:
    OutputLink(Module& owner, const ModuleOutput& output);
    /// Fires `destroying`. No input may be linked any more.
    ~OutputLink() override;

    OutputLink(const OutputLink&) = delete;
    OutputLink& operator=(const OutputLink&) = delete;

    Notification<void(OutputLink&)> linksChanged;
    Notification<void(OutputLink&)> destroying;

    Module& getOwner() { return m_owner; }
    const Module& getOwner() const { return m_owner; }
    const ModuleOutput& getModuleOutput() const { return m_moduleOutput; }

    /// The index-th linked input in order of linking, or null.
    InputLink* getLink(unsigned index) const;
    std::size_t getLinkCount() const { return m_links.size() - m_firstLink; }

    /// The output side of InputLink::link, called only by it.
    void addLink(InputLink& input);
    /// Unlinks `input` from this output; works from either side and fires
    /// `linksChanged` exactly once.
    void removeLink(InputLink& input);
    /// Unlinks every input, in order of linking.
    void unlinkAll();

private:
    Module& m_owner;
    const ModuleOutput& m_moduleOutput;
    // The linked inputs are m_links from m_firstLink on: teardown unlinks a
    // wide fan-out from the front, one by one, which must not shift the rest
    // each time.
    std::vector<InputLink*> m_links;
    std::size_t m_firstLink = 0;
};

} // namespace orv
