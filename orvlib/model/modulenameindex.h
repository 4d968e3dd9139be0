#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Module;

/// A graph's modules by name, with the graph's first-match rule: among modules
/// of equal name the one added first wins. Per name the modules form a chain
/// in order of addition, threaded through the modules themselves; an open
/// table holds the first of each chain. No allocation per module.
class ModuleNameIndex {
public:
    /// A module's place in the chain of its name: a ring, so that the first
    /// module's `previous` is the last one.
    struct Hook {
        Module* previous = nullptr;
        Module* next = nullptr;
        std::uint64_t order = 0;
    };

    /// Adds the module as the last one added.
    void add(Module& module);
    void remove(Module& module);
    /// Moves a module, already renamed, from the chain of `oldName` to that of
    /// its new name, keeping its place in order of addition.
    void rename(Module& module, const std::string& oldName);
    /// The first module of that name, or null.
    Module* find(std::string_view name) const;
    /// Forgets every module.
    void clear();

private:
    static Hook& hookOf(Module& module);
    static std::string_view nameOf(const Module& module);

    struct Slot {
        Module* first = nullptr;
        // Compared before the names, so that a probe reads no other module.
        std::size_t hash = 0;
    };

    std::size_t homeOf(std::size_t hash) const { return hash & (m_slots.size() - 1); }
    /// The slot holding the chain of `name`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view name, std::size_t hash) const;
    /// The slot whose chain starts with `module`, indexed under `name`; the
    /// table's size when `module` starts no chain.
    std::size_t slotStartedBy(const Module& module, std::string_view name) const;
    void insertInChain(Module& module, std::string_view name);
    void removeFromChain(Module& module, std::string_view name);
    void eraseSlot(std::size_t slot);
    void grow();

    // Heads of the chains, linear probing; empty slots are null. The size is
    // a power of two, at least twice the number of names.
    std::vector<Slot> m_slots;
    std::size_t m_names = 0;
    std::uint64_t m_nextOrder = 0;
};

} // namespace orv
