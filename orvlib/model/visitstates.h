#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class Module;

/// How far a walk has got with each module, by address: an open table with
/// linear probing, since a walk over a graph looks every module up once per
/// link that reaches it and a node-based map spent more on its nodes than on
/// the walk.
class VisitStates {
public:
    enum class State : std::uint8_t { Unseen, Expanded, Done };

    State get(const Module* module) const { return m_slots[findSlot(module)].state; }

    /// The state of `module`, which stays valid until the next call of `mark`
    /// for a module not marked before.
    State& mark(const Module* module)
    {
        std::size_t slot = findSlot(module);
        if (m_slots[slot].module == nullptr) {
            if (2 * (m_count + 1) > m_slots.size()) {
                grow();
                slot = findSlot(module);
            }
            m_slots[slot].module = module;
            ++m_count;
        }
        return m_slots[slot].state;
    }

private:
    struct Slot {
        const Module* module = nullptr;
        State state = State::Unseen;
    };

    std::size_t findSlot(const Module* module) const
    {
        // Fibonacci hashing: modules lie at multiples of their size apart.
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(module) >> 3) *
                                                    UINT64_C(0x9E3779B97F4A7C15) >> 32) & mask;
        while (m_slots[slot].module != nullptr && m_slots[slot].module != module)
            slot = (slot + 1) & mask;
        return slot;
    }

    void grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& entry : old) {
            if (entry.module != nullptr)
                m_slots[findSlot(entry.module)] = entry;
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(64);
    std::size_t m_count = 0;
};

} // namespace orv
