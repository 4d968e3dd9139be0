#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

/// The variable of each link of a bindings sequence, found in constant time
/// with the result of a first-match scan of the sequence.
template <typename Link, typename Variable = std::string>
class BindingIndex {
public:
    using Bindings = std::vector<std::pair<Variable, const Link*>>;

    explicit BindingIndex(const Bindings& bindings)
    {
        m_variables.reserve(bindings.size());
        for (const auto& binding : bindings)
            m_variables.emplace(binding.second, binding.first);
    }

    /// The variable of the first pair bound to `link`, or null. The pointer
    /// stays valid while the index lives.
    const Variable* find(const Link* link) const
    {
        auto it = m_variables.find(link);
        return it == m_variables.end() ? nullptr : &it->second;
    }

    /// Appends the pair (variable, link), as the last pair of the sequence.
    /// A link bound before keeps its first variable.
    const Variable& append(Variable variable, const Link* link)
    {
        return m_variables.emplace(link, std::move(variable)).first->second;
    }

private:
    std::unordered_map<const Link*, Variable> m_variables;
};

} // namespace orv
