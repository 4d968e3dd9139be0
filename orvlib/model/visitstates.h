#pragma once

#include "model/module.h"
#include "model/pointertable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class Graph;

/// How far a walk has got with each module. The modules of one graph, which
/// a walk over that graph nearly always meets alone, are kept by their place
/// in the graph's list, without hashing; any other module by address.
class VisitStates {
public:
    enum class State : std::uint8_t { Unseen, Expanded, Done };

    /// Densely for the graph that holds `first`; every module by address
    /// when `first` is null or in no graph.
    explicit VisitStates(const Module* first);

    State get(const Module* module) const
    {
        const std::size_t place = denseIndexOf(*module);
        if (place < m_dense.size())
            return m_dense[place];
        const State* state = m_states.find(module);
        return state != nullptr ? *state : State::Unseen;
    }

    /// The state of `module`, which stays valid until the next call of `mark`
    /// for a module not marked before.
    State& mark(const Module* module)
    {
        const std::size_t place = denseIndexOf(*module);
        if (place < m_dense.size())
            return m_dense[place];
        return m_states.insert(module);
    }

private:
    /// The module's place in m_dense; past its end for a module of no graph
    /// or of another one.
    std::size_t denseIndexOf(const Module& module) const
    {
        return module.m_graph == m_graph && m_graph != nullptr ? module.m_position : m_dense.size();
    }

    const Graph* m_graph;
    std::vector<State> m_dense;
    PointerTable<Module, State> m_states;
};

} // namespace orv
