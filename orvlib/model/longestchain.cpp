/*
 * Walks depth first without recursion, so chain length is not bounded by the call stack. The
 * length map doubles as cache between calls and as marker of modules on the current path.
 */
#include "model/longestchain.h"

#include <algorithm>
#include <vector>

namespace orv {

int LongestChain::lengthFrom(const Module& module)
{
    auto known = m_lengths.find(&module);
    if (known != m_lengths.end() && known->second != m_onPath)
        return known->second;

    // An explicit stack, with the neighbours of all frames in one buffer as in
    // walkPostOrder: the top frame's range runs to the end of the buffer.
    struct Frame {
        const Module* module;
        std::size_t begin;
        std::size_t next;
        int length;
    };
    std::vector<Module*> neighbours;
    std::vector<Frame> stack;
    auto push = [&](const Module& next) {
        m_lengths[&next] = m_onPath;
        std::size_t begin = neighbours.size();
        appendNeighbours(next, m_direction, neighbours);
        stack.push_back({&next, begin, begin, 0});
    };

    push(module);
    int length = 0;
    while (!stack.empty()) {
        // A push below may reallocate the stack and leave this reference dangling, so nothing
        // reads it afterwards.
        Frame& top = stack.back();
        if (top.next < neighbours.size()) {
            const Module* neighbour = neighbours[top.next++];
            auto found = m_lengths.find(neighbour);
            if (found == m_lengths.end())
                push(*neighbour);
            else if (found->second != m_onPath)
                top.length = std::max(top.length, found->second + 1);
            continue;
        }
        length = top.length;
        m_lengths[top.module] = length;
        // Makes the parent's range end at the buffer's end again.
        neighbours.resize(top.begin);
        stack.pop_back();
        // With links A to B to C, C passes 0 up, B 1, and A returns 2.
        if (!stack.empty())
            stack.back().length = std::max(stack.back().length, length + 1);
    }
    return length;
}

} // namespace orv
