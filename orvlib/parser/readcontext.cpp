/*
 * Resolves the type name of a module, looking a hidden built-in's name up among the user types
 * alone.
 */
#include "parser/readcontext.h"

#include "model/typemanager.h"

namespace orv {

const ModuleType* ModuleTypeLookup::find(std::string_view name)
{
    if (m_last != nullptr && name == m_lastName)
        return m_last;
    const std::string key(name);
    const ModuleType* found = m_hidden.count(key) != 0 ? m_types.getUserType(key) : m_types.getType(key);
    // Misses are not remembered, so an unknown name is looked up afresh each time.
    if (found != nullptr) {
        m_lastName.assign(name);
        m_last = found;
    }
    return found;
}

} // namespace orv
