#include "model/modulewalk.h"

#include "model/inputlink.h"
#include "model/module.h"
#include "model/outputlink.h"

#include <unordered_set>

namespace orv {

void appendNeighbours(const Module& module, WalkDirection direction, std::vector<Module*>& neighbours)
{
    if (direction == WalkDirection::Upstream) {
        for (unsigned i = 0; i < module.getInputCount(); ++i) {
            if (OutputLink* source = module.getInputSource(i))
                neighbours.push_back(&source->getOwner());
        }
        return;
    }
    if (module.getDownstreamLinkCount() == 0)
        return;
    // Outputs never made have nothing linked.
    for (const Module::OutputSlot& slot : module.m_outputs) {
        if (const OutputLink* output = slot.getIfMade()) {
            for (unsigned j = 0; j < output->getLinkCount(); ++j)
                neighbours.push_back(&output->getLink(j)->getOwner());
        }
    }
}

void walkPostOrder(const Module& start, WalkDirection direction, const std::function<void(Module&)>& visit)
{
    // The neighbours of every module on the stack share one buffer: a frame
    // owns the range from `begin` up to where the next frame's range starts,
    // so the top frame's range runs to the end, and popping cuts it off.
    struct Frame {
        Module* module;
        std::size_t begin;
        std::size_t next;
    };
    std::vector<Module*> neighbours;
    std::vector<Frame> stack;
    std::unordered_set<const Module*> reached{&start};

    // The bottom frame, with no module, stands for `start`, which is not visited.
    appendNeighbours(start, direction, neighbours);
    stack.push_back({nullptr, 0, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < neighbours.size()) {
            Module* neighbour = neighbours[top.next++];
            if (reached.insert(neighbour).second) {
                std::size_t begin = neighbours.size();
                appendNeighbours(*neighbour, direction, neighbours);
                stack.push_back({neighbour, begin, begin});
            }
            continue;
        }
        Frame finished = top;
        stack.pop_back();
        neighbours.resize(finished.begin);
        if (finished.module)
            visit(*finished.module);
    }
}

} // namespace orv
