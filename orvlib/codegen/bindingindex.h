#pragma once

#include "model/pointertable.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace orv {

/// The variable of each link of a bindings sequence, found in constant time
/// with the result of a first-match scan of the sequence. The variables lie
/// in a deque, so that they keep their places as it grows, and an open table
/// points to them: no allocation per link.
template <typename Link, typename Variable = std::string>
class BindingIndex {
public:
    using Bindings = std::vector<std::pair<Variable, const Link*>>;

    explicit BindingIndex(const Bindings& bindings) : m_table(bindings.size())
    {
        for (const auto& binding : bindings)
            append(binding.first, binding.second);
    }

    /// The variable of the first pair bound to `link`, or null. The pointer
    /// stays valid while the index lives.
    const Variable* find(const Link* link) const
    {
        const Variable* const* variable = m_table.find(link);
        return variable != nullptr ? *variable : nullptr;
    }

    /// Appends the pair (variable, link), as the last pair of the sequence.
    /// A link bound before keeps its first variable.
    const Variable& append(Variable variable, const Link* link)
    {
        const Variable*& slot = m_table.insert(link);
        if (slot == nullptr) {
            m_variables.push_back(std::move(variable));
            slot = &m_variables.back();
        }
        return *slot;
    }

private:
    std::deque<Variable> m_variables;
    PointerTable<Link, const Variable*> m_table;
};

} // namespace orv
