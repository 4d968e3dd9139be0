#include "codegen/inliningestimate.h"

#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace orv {

namespace {

using Size = std::uint64_t;

Size add(Size a, Size b) { return std::min(a + b, InliningEstimate::kUnbounded); }

// Generous bounds of the text around names: a drawn identifier is at most 27
// bytes, a literal at most "vec4(" and four 15-byte numbers, a built-in body at
// most 128 bytes; a name in a comment may grow fourfold by escaping.
constexpr Size kBlockFrame = 600;
constexpr Size kPerOutput = 80;
constexpr Size kPerInput = 138;
constexpr Size kPrimitiveBody = 128;
constexpr Size kCompositeFrame = 160;
constexpr Size kPerBoundaryPort = 80;

Size blockSize(const Module& module)
{
    const ModuleType& type = module.getType();
    Size size = kBlockFrame + 12 * (module.getName().size() + type.getName().size());
    for (const auto& input : type.getInputs())
        size += kPerInput + 3 * input->getName().size();
    for (const auto& output : type.getOutputs())
        size += kPerOutput + 2 * output->getName().size();
    if (!type.isComposite())
        return add(size, kPrimitiveBody);
    size += kCompositeFrame;
    for (const auto& input : type.getInputs())
        size += kPerBoundaryPort + input->getName().size();
    for (const auto& output : type.getOutputs())
        size += kPerBoundaryPort + 2 * output->getName().size();
    return size;
}

// The modules emitted for a composite type's body: what its output boundary
// depends on, not looking past its input boundary.
std::vector<const Module*> emittedModules(const ModuleType& type)
{
    const Module& inputs = *type.getInputModule();
    const Module& outputs = *type.getOutputModule();
    const std::vector<const InputLink*> boundary = inputs.getInputs();
    return Module::getDependenciesSorted(outputs.getOutputs(),
                                         std::set<const InputLink*>(boundary.begin(), boundary.end()));
}

class Estimator {
public:
    InliningEstimate estimate(const std::vector<const Module*>& modules)
    {
        for (const Module* module : modules)
            resolve(module->getType());
        return sum(modules);
    }

private:
    struct TypeCost {
        bool done = false;
        InliningEstimate body;
    };

    // The cost of every composite type reachable from `root`, used types first,
    // with an explicit stack: types may nest many thousands deep.
    void resolve(const ModuleType& root)
    {
        if (!root.isComposite() || m_costs.count(&root))
            return;
        struct Frame {
            const ModuleType* type;
            std::vector<const Module*> modules;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        m_costs[&root];
        stack.push_back({&root, emittedModules(root)});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.modules.size()) {
                const ModuleType& used = frame.modules[frame.next++]->getType();
                if (!used.isComposite())
                    continue;
                auto [entry, inserted] = m_costs.try_emplace(&used);
                if (inserted) {
                    stack.push_back({&used, emittedModules(used)});
                } else if (!entry->second.done) {
                    // A type that contains itself never stops inlining.
                    entry->second.body = {InliningEstimate::kUnbounded, InliningEstimate::kUnbounded};
                }
                continue;
            }
            TypeCost& cost = m_costs[frame.type];
            const InliningEstimate body = sum(frame.modules);
            cost.body.textSize = std::max(cost.body.textSize, body.textSize);
            cost.body.nestingDepth = std::max(cost.body.nestingDepth, body.nestingDepth);
            cost.done = true;
            stack.pop_back();
        }
    }

    InliningEstimate sum(const std::vector<const Module*>& modules) const
    {
        InliningEstimate total;
        for (const Module* module : modules) {
            total.textSize = add(total.textSize, blockSize(*module));
            const ModuleType& type = module->getType();
            if (!type.isComposite())
                continue;
            const InliningEstimate inner = bodyOf(type);
            total.textSize = add(total.textSize, inner.textSize);
            total.nestingDepth = std::max(total.nestingDepth, add(inner.nestingDepth, 1));
        }
        return total;
    }

    // Every composite type met has been resolved; one that was not would count
    // as unbounded, erring on the large side.
    InliningEstimate bodyOf(const ModuleType& type) const
    {
        const auto found = m_costs.find(&type);
        if (found == m_costs.end())
            return {InliningEstimate::kUnbounded, InliningEstimate::kUnbounded};
        return found->second.body;
    }

    std::unordered_map<const ModuleType*, TypeCost> m_costs;
};

} // namespace

InliningEstimate InliningEstimate::of(const InputLink& input, const OutputLink& output)
{
    return Estimator().estimate(Module::getDependenciesSorted({&output}, {&input}));
}

} // namespace orv
