#pragma once

// Internal to the reader.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

/// A place in the document: a chain of member names and array positions up to
/// the root, kept on the reader's stack and spelt as a JSON pointer
/// ("/moduleTypes/0/modules/3/inputs/lhs") only when a message needs it.
class JsonLocation {
public:
    /// The root.
    JsonLocation() = default;
    /// The member `name` of `parent`; `name` must outlive the location.
    JsonLocation(const JsonLocation& parent, std::string_view name) : m_parent(&parent), m_member(name) {}
    /// The element at `index` of `parent`.
    JsonLocation(const JsonLocation& parent, std::size_t index) : m_parent(&parent), m_index(index), m_isIndex(true)
    {
    }

    /// As RFC 6901 spells it: "~" as "~0" and "/" as "~1" within names.
    std::string getPointer() const
    {
        std::vector<const JsonLocation*> chain;
        for (const JsonLocation* at = this; at->m_parent != nullptr; at = at->m_parent)
            chain.push_back(at);
        std::string pointer;
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            pointer += '/';
            if ((*at)->m_isIndex) {
                pointer += std::to_string((*at)->m_index);
                continue;
            }
            for (const char c : (*at)->m_member)
                pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        }
        return pointer;
    }

private:
    const JsonLocation* m_parent = nullptr;
    std::string_view m_member;
    std::size_t m_index = 0;
    bool m_isIndex = false;
};

} // namespace orv
