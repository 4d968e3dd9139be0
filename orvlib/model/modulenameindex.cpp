#include "model/modulenameindex.h"

#include "model/module.h"

#include <functional>
#include <utility>

namespace orv {

ModuleNameIndex::Hook& ModuleNameIndex::hookOf(Module& module)
{
    return module.m_nameHook;
}

std::string_view ModuleNameIndex::nameOf(const Module& module)
{
    return module.getName();
}

void ModuleNameIndex::add(Module& module)
{
    hookOf(module).order = m_nextOrder++;
    insertInChain(module, nameOf(module));
}

void ModuleNameIndex::remove(Module& module)
{
    removeFromChain(module, nameOf(module));
}

void ModuleNameIndex::rename(Module& module, const std::string& oldName)
{
    removeFromChain(module, oldName);
    insertInChain(module, nameOf(module));
}

Module* ModuleNameIndex::find(std::string_view name) const
{
    if (m_slots.empty())
        return nullptr;
    return m_slots[slotOf(name, std::hash<std::string_view>()(name))].first;
}

void ModuleNameIndex::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_names = 0;
}

std::size_t ModuleNameIndex::slotOf(std::string_view name, std::size_t hash) const
{
    std::size_t slot = homeOf(hash);
    while (m_slots[slot].first && (m_slots[slot].hash != hash || nameOf(*m_slots[slot].first) != name))
        slot = (slot + 1) & (m_slots.size() - 1);
    return slot;
}

std::size_t ModuleNameIndex::slotStartedBy(const Module& module, std::string_view name) const
{
    // A renamed module no longer bears the name it is indexed under, so the
    // slot is recognised by identity.
    const std::size_t hash = std::hash<std::string_view>()(name);
    for (std::size_t slot = homeOf(hash); m_slots[slot].first; slot = (slot + 1) & (m_slots.size() - 1)) {
        if (m_slots[slot].first == &module)
            return slot;
    }
    return m_slots.size();
}

void ModuleNameIndex::insertInChain(Module& module, std::string_view name)
{
    if ((m_names + 1) * 2 > m_slots.size())
        grow();
    Hook& hook = hookOf(module);
    const std::size_t hash = std::hash<std::string_view>()(name);
    const std::size_t slot = slotOf(name, hash);
    Module* first = m_slots[slot].first;
    if (!first) {
        hook.previous = hook.next = &module;
        m_slots[slot] = {&module, hash};
        ++m_names;
        return;
    }
    // Modules are added last, so the walk back from the last one stops at
    // once; only a rename may have to go further.
    Module* before = hookOf(*first).previous;
    while (hookOf(*before).order > hook.order && before != first)
        before = hookOf(*before).previous;
    const bool becomesFirst = hookOf(*before).order > hook.order;
    if (becomesFirst)
        before = hookOf(*first).previous;
    Module* after = hookOf(*before).next;
    hook.previous = before;
    hook.next = after;
    hookOf(*before).next = &module;
    hookOf(*after).previous = &module;
    if (becomesFirst)
        m_slots[slot].first = &module;
}

void ModuleNameIndex::removeFromChain(Module& module, std::string_view name)
{
    Hook& hook = hookOf(module);
    const std::size_t slot = slotStartedBy(module, name);
    if (hook.next == &module) {
        eraseSlot(slot);
    } else {
        hookOf(*hook.previous).next = hook.next;
        hookOf(*hook.next).previous = hook.previous;
        if (slot < m_slots.size())
            m_slots[slot].first = hook.next;
    }
    hook.previous = hook.next = nullptr;
}

void ModuleNameIndex::eraseSlot(std::size_t slot)
{
    // Backward shift: later entries of the probe run move up, so that lookups
    // never meet a gap before their entry.
    const std::size_t mask = m_slots.size() - 1;
    m_slots[slot] = Slot();
    --m_names;
    for (std::size_t next = (slot + 1) & mask; m_slots[next].first; next = (next + 1) & mask) {
        const std::size_t home = homeOf(m_slots[next].hash);
        // The entry may move to `slot` unless its home lies after `slot`, up to `next`.
        const bool homeBetween = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
        if (!homeBetween) {
            m_slots[slot] = std::exchange(m_slots[next], Slot());
            slot = next;
        }
    }
}

void ModuleNameIndex::grow()
{
    const std::size_t size = m_slots.empty() ? 8 : m_slots.size() * 2;
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    for (const Slot& entry : old) {
        if (!entry.first)
            continue;
        // Names are distinct here: the first free slot from home is the place.
        std::size_t slot = homeOf(entry.hash);
        while (m_slots[slot].first)
            slot = (slot + 1) & (size - 1);
        m_slots[slot] = entry;
    }
}

} // namespace orv
