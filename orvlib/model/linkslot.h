#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

namespace orv {

class Module;

/// One place in a module's list of links: the port that the link stands for
/// until the link is first asked for, then the link itself, owned. Most links
/// of a large document are never linked nor given a value, and nobody can
/// have subscribed to a link that does not exist yet, so holding the port
/// alone (8 bytes in place of a hundred) changes nothing anybody can see.
template <class Link, class Port, const Port& (Link::*portOf)() const>
class LinkSlot {
public:
    explicit LinkSlot(const Port& port) : m_bits(reinterpret_cast<std::uintptr_t>(&port) | kPortTag)
    {
        static_assert(alignof(Port) > 1, "the tag needs the lowest bit");
    }
    LinkSlot(LinkSlot&& other) noexcept : m_bits(std::exchange(other.m_bits, 0)) {}
    LinkSlot& operator=(LinkSlot&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_bits = std::exchange(other.m_bits, 0);
        }
        return *this;
    }
    LinkSlot(const LinkSlot&) = delete;
    LinkSlot& operator=(const LinkSlot&) = delete;
    ~LinkSlot() { reset(); }

    /// The link, made for `owner` now if it was not yet.
    Link& get(Module& owner)
    {
        if (m_bits & kPortTag)
            m_bits = reinterpret_cast<std::uintptr_t>(new Link(owner, *portPointer()));
        return *reinterpret_cast<Link*>(m_bits);
    }
    /// Null while only the port is held.
    Link* getIfMade() const { return m_bits & kPortTag ? nullptr : reinterpret_cast<Link*>(m_bits); }
    /// Compared by identity only: during teardown the port may be gone.
    const Port* getPortAddress() const
    {
        const Link* link = getIfMade();
        return link ? &(link->*portOf)() : portPointer();
    }

    /// Destroys the link if it was made.
    void reset()
    {
        delete getIfMade();
        m_bits = 0;
    }

private:
    static constexpr std::uintptr_t kPortTag = 1;

    const Port* portPointer() const { return reinterpret_cast<const Port*>(m_bits & ~kPortTag); }

    std::uintptr_t m_bits;
};

} // namespace orv
