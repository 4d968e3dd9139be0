#pragma once

#include "model/modulewalk.h"

#include <unordered_map>

namespace orv {

class Module;

/// Lengths of the longest chains of links from modules in one direction:
/// depths upstream, heights downstream. Results are remembered, so asking for
/// every module of a graph costs time linear in modules and links.
class LongestChain {
public:
    explicit LongestChain(WalkDirection direction) : m_direction(direction) {}

    /// 0 for a module with no neighbour in the direction, else 1 + the largest
    /// length of its neighbours. A link to a module still being measured (one
    /// that closes a cycle) is not followed.
    int lengthFrom(const Module& module);

private:
    static constexpr int m_onPath = -1;

    WalkDirection m_direction;
    // m_onPath while the module is being measured.
    std::unordered_map<const Module*, int> m_lengths;
};

} // namespace orv
