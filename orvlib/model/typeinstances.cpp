/*
 * Keeps modules in a doubly linked list threaded through a hook inside each module, so listing and
 * unlisting allocate nothing. A walk registers a cursor on its own stack frame, and remove repairs
 * the cursors under way, so callbacks may unlist modules or start nested walks.
 */
#include "model/typeinstances.h"

#include "model/module.h"

namespace orv {

TypeInstances::~TypeInstances()
{
    for (Module* module = m_first; module;) {
        Hook& hook = hookOf(*module);
        module = hook.next;
        // The successor was read first, because this reset clears the link.
        hook = Hook();
    }
}

TypeInstances::Hook& TypeInstances::hookOf(Module& module)
{
    return module.m_typeHook;
}

const TypeInstances::Hook& TypeInstances::hookOf(const Module& module)
{
    return module.m_typeHook;
}

std::uint64_t TypeInstances::sequenceOf(const Module& module)
{
    return hookOf(module).sequence;
}

void TypeInstances::append(Module& module)
{
    Hook& hook = hookOf(module);
    hook.previous = m_last;
    hook.next = nullptr;
    hook.sequence = ++m_lastSequence;
    if (m_last)
        hookOf(*m_last).next = &module;
    else
        m_first = &module;
    m_last = &module;
}

void TypeInstances::remove(Module& module)
{
    Hook& hook = hookOf(module);
    for (Cursor* cursor = m_cursors; cursor; cursor = cursor->outer) {
        if (cursor->next == &module)
            cursor->next = &module == cursor->last ? nullptr : hook.next;
        // Pulling the end back keeps the walk bounded: with 1, 2, 3 listed and 3 removed during
        // the visit to 1, it ends at 2 even if a fourth is appended.
        if (cursor->last == &module) {
            cursor->last = hook.previous;
            if (!cursor->last)
                cursor->next = nullptr;
        }
    }
    (hook.previous ? hookOf(*hook.previous).next : m_first) = hook.next;
    (hook.next ? hookOf(*hook.next).previous : m_last) = hook.previous;
    hook = Hook();
}

void TypeInstances::forEach(const std::function<void(Module&)>& function)
{
    Cursor cursor{m_first, m_last, m_cursors};
    m_cursors = &cursor;
    // Restores the list of cursors also when `function` throws.
    struct Pop {
        TypeInstances& instances;
        Cursor& cursor;
        ~Pop() { instances.m_cursors = cursor.outer; }
    } pop{*this, cursor};
    while (cursor.next) {
        Module& module = *cursor.next;
        // The cursor advances before the call, since the callback may destroy this module.
        cursor.next = &module == cursor.last ? nullptr : hookOf(module).next;
        function(module);
    }
}

} // namespace orv
