#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

/// A value per object, by address: an open table with linear probing. Walks
/// over a graph look objects up once per link that reaches them, and a
/// node-based map spent more on its nodes than on the walk. Entries are never
/// removed.
template <typename Key, typename Value>
class PointerTable {
public:
    /// Room for `expected` entries before the table first grows.
    explicit PointerTable(std::size_t expected = 32)
    {
        std::size_t size = 8;
        while (size < 2 * expected)
            size *= 2;
        m_slots.resize(size);
    }

    /// The value of `key`, or null when it has none.
    const Value* find(const Key* key) const
    {
        const Slot& slot = m_slots[findSlot(key)];
        return slot.key != nullptr ? &slot.value : nullptr;
    }

    /// The value of `key`, value-initialised when it had none; the reference
    /// stays valid until the next call for a key not seen before.
    Value& insert(const Key* key)
    {
        std::size_t slot = findSlot(key);
        if (m_slots[slot].key == nullptr) {
            if (2 * (m_count + 1) > m_slots.size()) {
                grow();
                slot = findSlot(key);
            }
            m_slots[slot].key = key;
            ++m_count;
        }
        return m_slots[slot].value;
    }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };

    std::size_t findSlot(const Key* key) const
    {
        // Fibonacci hashing: objects lie at multiples of their size apart.
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot =
            static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) >> 3) * UINT64_C(0x9E3779B97F4A7C15) >> 32) &
            mask;
        while (m_slots[slot].key != nullptr && m_slots[slot].key != key)
            slot = (slot + 1) & mask;
        return slot;
    }

    void grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& entry : old) {
            if (entry.key != nullptr)
                m_slots[findSlot(entry.key)] = entry;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace orv
