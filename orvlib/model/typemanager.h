#pragma once

#include "model/notification.h"
#include "model/userdataprovider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

class DiagnosticSink;
class ModuleType;

/// Owns every module type of one document: the built-in catalogue and the
/// document's composite types. A user type never takes the name of one of
/// the original built-ins; it may take that of a later one, which it then
/// hides (see yieldsToUserType), so that documents written before that
/// built-in keep their meaning.
class TypeManager : public UserDataProvider {
public:
    /// The one-argument addUserType and createUserType report nowhere: their
    /// result tells the refusal.
    TypeManager();
    /// The one-argument addUserType and createUserType report to
    /// `diagnostics`, which must outlive the manager.
    explicit TypeManager(DiagnosticSink& diagnostics);
    /// Fires `destroying`, then destroys the built-in types, then the user
    /// types, each first to last.
    ~TypeManager() override;

    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    Notification<void(TypeManager&)> destroying;
    Notification<void(TypeManager&)> userTypesChanged;

    /// Appends the whole built-in catalogue, in catalogue order.
    void initBuiltinTypes();

    ModuleType* getBuiltinType(std::string name) const;
    ModuleType* getUserType(std::string name) const;
    /// The user type of that name where it hides a built-in, else built-in
    /// types first, then user types.
    ModuleType* getType(std::string name) const;

    /// Takes the type unless its name is taken by a user type or by a built-in
    /// that no user type hides ("Type already exists\n" to
    /// `diagnostics`, or to the manager's sink); on refusal the caller keeps
    /// it. False for a null type.
    bool addUserType(std::unique_ptr<ModuleType>&& type);
    bool addUserType(std::unique_ptr<ModuleType>&& type, DiagnosticSink& diagnostics);
    /// An empty composite under the first free of NAME, NAME_1, NAME_2, ...;
    /// null when it cannot be added ("Couldn't create user type\n" after the
    /// refusal's message, to `diagnostics` or to the manager's sink).
    ModuleType* createUserType(std::string name);
    ModuleType* createUserType(std::string name, DiagnosticSink& diagnostics);

    const std::vector<std::unique_ptr<ModuleType>>& getUserTypes() const { return m_userTypes; }
    /// The catalogue, in its order.
    const std::vector<std::unique_ptr<ModuleType>>& getBuiltinTypes() const { return m_builtinTypes; }

private:
    class NameIndex;

    bool isNameTaken(const std::string& name) const;
    bool addUserTypeReporting(std::unique_ptr<ModuleType>&& type, DiagnosticSink* diagnostics);
    ModuleType* createUserTypeReporting(std::string name, DiagnosticSink* diagnostics);

    // Null: the one-argument forms report nowhere.
    DiagnosticSink* m_diagnostics = nullptr;
    std::vector<std::unique_ptr<ModuleType>> m_userTypes;
    std::vector<std::unique_ptr<ModuleType>> m_builtinTypes;
    // One index per table, so that a document with thousands of types is
    // read without a scan per module.
    std::unique_ptr<NameIndex> m_builtinIndex;
    std::unique_ptr<NameIndex> m_userIndex;
    // Per name asked of createUserType, how many of its candidates (the name,
    // then NAME_1, NAME_2, ...) are known to be taken, so that asking for one
    // name many times stays linear. Valid while no user type is renamed.
    std::unordered_map<std::string, unsigned> m_takenCandidates;
    std::uint64_t m_renamesSeen = 0;
};

} // namespace orv
