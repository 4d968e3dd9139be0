#pragma once

#include "model/pointertable.h"

#include <cstdint>

namespace orv {

class Module;

/// How far a walk has got with each module.
class VisitStates {
public:
    enum class State : std::uint8_t { Unseen, Expanded, Done };

    State get(const Module* module) const
    {
        const State* state = m_states.find(module);
        return state != nullptr ? *state : State::Unseen;
    }

    /// The state of `module`, which stays valid until the next call of `mark`
    /// for a module not marked before.
    State& mark(const Module* module) { return m_states.insert(module); }

private:
    PointerTable<Module, State> m_states;
};

} // namespace orv
