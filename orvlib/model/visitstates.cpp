/*
 * Sizes the dense table once, from the graph holding the first module, or leaves it empty.
 */
#include "model/visitstates.h"

#include "model/graph.h"

namespace orv {

VisitStates::VisitStates(const Module* first)
    : m_graph(first != nullptr ? first->m_graph : nullptr),
      m_dense(m_graph != nullptr ? m_graph->getModuleCount() : 0, State::Unseen)
{
}

} // namespace orv
