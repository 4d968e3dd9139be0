#pragma once

#include <cstdint>
#include <functional>

namespace orv {

class Module;

/// The modules of one type in order of creation, so that the type tells each
/// of them of its port changes directly, in its turn among the subscribers of
/// the change (SequencedNotification). Each module is numbered in order of
/// creation, from 1. Modules may come and go while a change is being told: one
/// created meanwhile is not told (it was built with the type's ports as they
/// are), one destroyed meanwhile is not visited any more.
class TypeInstances {
public:
    /// A module's place in the list.
    struct Hook {
        Module* previous = nullptr;
        Module* next = nullptr;
        /// The module's number; 0 while it is not listed.
        std::uint64_t sequence = 0;

        bool isListed() const { return sequence != 0; }
    };

    TypeInstances() = default;
    /// Unlists every module: modules may outlive their type, and must then
    /// leave it alone.
    ~TypeInstances();
    TypeInstances(const TypeInstances&) = delete;
    TypeInstances& operator=(const TypeInstances&) = delete;

    void append(Module& module);
    void remove(Module& module);
    /// Calls `function` on each module listed now, in order of creation.
    void forEach(const std::function<void(Module&)>& function);

    /// The number of the module appended last, 0 before the first.
    std::uint64_t getLastSequence() const { return m_lastSequence; }
    static std::uint64_t sequenceOf(const Module& module);

private:
    // One per forEach under way, innermost first: a change told to the
    // modules may lead to another change of the same type.
    struct Cursor {
        Module* next;
        Module* last;
        Cursor* outer;
    };

    static Hook& hookOf(Module& module);
    static const Hook& hookOf(const Module& module);

    Module* m_first = nullptr;
    Module* m_last = nullptr;
    Cursor* m_cursors = nullptr;
    std::uint64_t m_lastSequence = 0;
};

} // namespace orv
