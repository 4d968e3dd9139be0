#pragma once

#include <functional>

namespace orv {

class Module;

/// The modules of one type in order of creation, so that the type tells each
/// of them of its port changes directly, before anybody else hears of them.
/// Modules may come and go while a change is being told: one created
/// meanwhile is not told (it was built with the type's ports as they are), one
/// destroyed meanwhile is not visited any more.
class TypeInstances {
public:
    /// A module's place in the list.
    struct Hook {
        Module* previous = nullptr;
        Module* next = nullptr;
        bool listed = false;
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

private:
    // One per forEach under way, innermost first: a change told to the
    // modules may lead to another change of the same type.
    struct Cursor {
        Module* next;
        Module* last;
        Cursor* outer;
    };

    static Hook& hookOf(Module& module);

    Module* m_first = nullptr;
    Module* m_last = nullptr;
    Cursor* m_cursors = nullptr;
};

} // namespace orv
