#pragma once

// Internal to the reader.

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv {

class DiagnosticSink;
class ModuleLinks;
class ModuleType;
class TypeManager;

/// The types that modules name, looked up in the type manager. The last one
/// found is remembered: modules in a row mostly share their type, and no type
/// found while a document is read ever changes its name or goes.
class ModuleTypeLookup {
public:
    explicit ModuleTypeLookup(const TypeManager& types) : m_types(types) {}

    /// As TypeManager::getType, but a hidden built-in is never found.
    const ModuleType* find(std::string_view name);
    /// The document declares a type of that name: its modules mean that type
    /// even when it could not be read, never the built-in it hides.
    void hideBuiltin(std::string name) { m_hidden.insert(std::move(name)); }

private:
    const TypeManager& m_types;
    std::unordered_set<std::string> m_hidden;
    std::string m_lastName;
    const ModuleType* m_last = nullptr;
};

/// What every step of reading one document shares.
struct ReadContext {
    TypeManager& typeManager;
    DiagnosticSink& diagnostics;
    /// Whether messages tell what may have been meant, and warn of what is
    /// read but likely a slip (unknown members, names used twice).
    bool hints = false;
    ModuleTypeLookup types{typeManager};
    /// The modules of the type being built, while its modules are.
    const ModuleLinks* modules = nullptr;
    /// The positions in "modules" of the last type built, in the order its
    /// graph holds them after its boundary modules; empty when that is the
    /// array's order.
    std::vector<unsigned> moduleOrder{};
};

} // namespace orv
