/*
 * Holds the module types in two tables, built-in and user, and decides which type a name means.
 * Each table has a name index that follows renames through `nameChanged`, so a lookup does not
 * scan the table. A built-in wins over a user type of the same name unless it is one that yields,
 * and the check for a taken name follows the same rule. Adding a user type checks the name,
 * indexes the type, stores it and then fires `userTypesChanged`; creating one first picks a name
 * by appending numbers.
 */
#include "model/typemanager.h"

#include "model/builtintype.h"
#include "model/builtintypes.h"
#include "model/moduletype.h"
#include "diagnostics.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace orv {

/// The types of one table by name, with the table's first-match rule: among
/// types of equal name the one added first wins. Follows renames of the types
/// it holds, so that it always agrees with a scan of the table.
class TypeManager::NameIndex {
public:
    void add(ModuleType& type)
    {
        const std::uint64_t position = m_nextPosition++;
        Entry& entry = m_entries[&type];
        entry.position = position;
        entry.indexedName = type.getName();
        m_typesByName[entry.indexedName].emplace(position, &type);
        // The handler captures this index; the scoped connection ends the subscription when the
        // entry is destroyed.
        entry.nameConnection = type.nameChanged.connect(
            [this](ModuleType& renamed, const std::string& name) { rename(renamed, name); });
    }

    ModuleType* find(const std::string& name) const
    {
        const auto found = m_typesByName.find(name);
        // The lowest position belongs to the type added first. Taking it unchecked relies on
        // rename() leaving no empty map behind.
        return found == m_typesByName.end() ? nullptr : found->second.begin()->second;
    }

    /// How many renames the index has followed: a rename may free a name.
    std::uint64_t getRenameCount() const { return m_renameCount; }

private:
    // The type keeps its position under the new name: with A added at 0 and B at 1, renaming A to
    // "B" makes find("B") return A.
    void rename(ModuleType& type, const std::string& name)
    {
        ++m_renameCount;
        Entry& entry = m_entries.at(&type);
        const auto old = m_typesByName.find(entry.indexedName);
        old->second.erase(entry.position);
        if (old->second.empty()) {
            m_typesByName.erase(old);
        }
        entry.indexedName = name;
        m_typesByName[name].emplace(entry.position, &type);
    }

    struct Entry {
        std::uint64_t position = 0;
        // The name the type is filed under. The notification brings the new name, so the old one
        // must be remembered here.
        std::string indexedName;
        boost::signals2::scoped_connection nameConnection;
    };
    std::unordered_map<const ModuleType*, Entry> m_entries;
    // Per name, the types bearing it keyed by order of addition.
    std::unordered_map<std::string, std::map<std::uint64_t, ModuleType*>> m_typesByName;
    std::uint64_t m_nextPosition = 0;
    std::uint64_t m_renameCount = 0;
};

TypeManager::TypeManager() : m_builtinIndex(std::make_unique<NameIndex>()), m_userIndex(std::make_unique<NameIndex>())
{
}

TypeManager::TypeManager(DiagnosticSink& diagnostics) : TypeManager()
{
    m_diagnostics = &diagnostics;
}

TypeManager::~TypeManager()
{
    // Subscribers hear this while the types still exist; built-ins are then destroyed before user
    // types, each table in order.
    destroying(*this);
    for (std::unique_ptr<ModuleType>& type : m_builtinTypes) {
        type.reset();
    }
    for (std::unique_ptr<ModuleType>& type : m_userTypes) {
        type.reset();
    }
}

void TypeManager::initBuiltinTypes()
{
    for (std::unique_ptr<ModuleType>& type : createBuiltinTypes()) {
        m_builtinIndex->add(*type);
        m_builtinTypes.push_back(std::move(type));
    }
}

ModuleType* TypeManager::getBuiltinType(std::string name) const
{
    return m_builtinIndex->find(name);
}

ModuleType* TypeManager::getUserType(std::string name) const
{
    return m_userIndex->find(name);
}

namespace {

bool isHideable(const ModuleType* builtin)
{
    // A type that is not marked as a built-in of the catalogue never yields, even in the built-in
    // table.
    return builtin != nullptr && builtin->getBuiltin() && yieldsToUserType(*builtin->getBuiltin());
}

} // namespace

ModuleType* TypeManager::getType(std::string name) const
{
    ModuleType* builtin = getBuiltinType(name);
    if (builtin != nullptr && !isHideable(builtin))
        return builtin;
    ModuleType* user = getUserType(name);
    // Here the built-in is either absent or yielding, so it is only the fallback.
    return user != nullptr ? user : builtin;
}

bool TypeManager::isNameTaken(const std::string& name) const
{
    const ModuleType* builtin = getBuiltinType(name);
    return getUserType(name) != nullptr || (builtin != nullptr && !isHideable(builtin));
}

bool TypeManager::addUserType(std::unique_ptr<ModuleType>&& type)
{
    return addUserTypeReporting(std::move(type), m_diagnostics);
}

bool TypeManager::addUserType(std::unique_ptr<ModuleType>&& type, DiagnosticSink& diagnostics)
{
    return addUserTypeReporting(std::move(type), &diagnostics);
}

ModuleType* TypeManager::createUserType(std::string name)
{
    return createUserTypeReporting(std::move(name), m_diagnostics);
}

ModuleType* TypeManager::createUserType(std::string name, DiagnosticSink& diagnostics)
{
    return createUserTypeReporting(std::move(name), &diagnostics);
}

// Takes ownership only on success: a refused type is not moved from and stays with the caller.
bool TypeManager::addUserTypeReporting(std::unique_ptr<ModuleType>&& type, DiagnosticSink* diagnostics)
{
    if (!type)
        return false;
    if (isNameTaken(type->getName())) {
        if (diagnostics)
            diagnostics->error("Type already exists\n");
        return false;
    }
    m_userIndex->add(*type);
    m_userTypes.push_back(std::move(type));
    userTypesChanged(*this);
    return true;
}

ModuleType* TypeManager::createUserTypeReporting(std::string name, DiagnosticSink* diagnostics)
{
    // Types never leave the user index, so only a rename can free a name; the counts of taken
    // candidates then start again from 0.
    if (m_userIndex->getRenameCount() != m_renamesSeen) {
        m_takenCandidates.clear();
        m_renamesSeen = m_userIndex->getRenameCount();
    }
    // Starting after the candidates known to be taken finds the first free
    // one all the same.
    unsigned& taken = m_takenCandidates[name];
    const auto candidateAt = [&name](unsigned index) {
        return index == 0 ? name : name + "_" + std::to_string(index);
    };
    // With "Mix" and "Mix_1" present, the count goes from 0 to 2 and gives "Mix_2"; the next
    // request for "Mix" starts at 2.
    std::string candidate = candidateAt(taken);
    while (getUserType(candidate)) {
        candidate = candidateAt(++taken);
    }
    auto type = std::make_unique<ModuleType>(candidate, ModuleType::Kind::Composite, "");
    ModuleType* created = type.get();
    // The search above looks at user types only, so the name of a built-in that does not yield is
    // refused here.
    if (!addUserTypeReporting(std::move(type), diagnostics)) {
        if (diagnostics)
            diagnostics->error("Couldn't create user type\n");
        return nullptr;
    }
    return created;
}

} // namespace orv
