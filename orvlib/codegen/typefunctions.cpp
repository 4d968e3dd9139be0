/*
 * Numbers the types that a set of modules uses, callees first, and names a function for each: the
 * prefix "f" gives f0, f1, f2. findName then looks a name up by the type's address.
 */
#include "codegen/typefunctions.h"

#include "model/module.h"

#include <utility>

namespace orv {

TypeFunctions::TypeFunctions(const InputLink& input, const OutputLink& output, const std::string& namePrefix)
    : TypeFunctions(Module::getDependenciesSorted({&output}, {&input}), namePrefix)
{
}

TypeFunctions::TypeFunctions(const std::vector<const Module*>& modules, const std::string& namePrefix)
{
    // Without a result both members stay empty, and findName returns null for every type.
    optional<std::vector<UsedType>> types = getUsedTypesCalleeFirst(modules);
    if (!types)
        return;
    m_types = std::move(*types);
    m_names.reserve(m_types.size());
    for (const UsedType& used : m_types)
        m_names.emplace(used.type, namePrefix + std::to_string(m_names.size()));
}

const std::string* TypeFunctions::findName(const ModuleType& type) const
{
    const auto found = m_names.find(&type);
    return found == m_names.end() ? nullptr : &found->second;
}

} // namespace orv
