/*
 * Works out which modules, built-in types and composite types a graph needs before code is written
 * for it. getEmittedModules turns a composite type into its module list, and listUsedBuiltins and
 * getUsedTypesCalleeFirst apply it again to the composite types they meet.
 * listTypeAndUsedComposites reads whole graphs instead, so it also sees modules that the output
 * does not depend on. The walks keep their pending work in vectors rather than on the call stack.
 */
#include "codegen/usedtypes.h"

#include "codegen/graphwalk.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orv {

std::vector<const Module*> getEmittedModules(const ModuleType& type)
{
    return getWalkOrder(type.getOutputModule()->getOutputs(), type.getInputModule()->getInputs());
}

std::vector<BuiltinType> listUsedBuiltins(const std::vector<const Module*>& modules)
{
    std::array<bool, kBuiltinTypeCount> used{};
    std::vector<BuiltinType> builtins;
    std::unordered_set<const ModuleType*> seen;
    std::vector<std::vector<const Module*>> pending;
    const auto scan = [&](const std::vector<const Module*>& walked) {
        for (const Module* module : walked) {
            const ModuleType& type = module->getType();
            if (const optional<BuiltinType> builtin = type.getBuiltin()) {
                if (!used[builtinIndex(*builtin)]) {
                    used[builtinIndex(*builtin)] = true;
                    builtins.push_back(*builtin);
                }
            } else if (type.isComposite() && seen.insert(&type).second)
                pending.push_back(getEmittedModules(type));
        }
    };
    scan(modules);
    while (!pending.empty()) {
        // The list is moved out and popped before it is scanned, because scan pushes onto pending
        // and may reallocate it.
        const std::vector<const Module*> walked = std::move(pending.back());
        pending.pop_back();
        scan(walked);
    }
    return builtins;
}

std::vector<const ModuleType*> listTypeAndUsedComposites(const ModuleType& type)
{
    std::vector<const ModuleType*> types{&type};
    std::unordered_set<const ModuleType*> seen{&type};
    // The vector is result and work queue in one: it grows while the loop runs, so its size is
    // read afresh and its elements are reached by index, not by iterator.
    for (std::size_t next = 0; next < types.size(); ++next) {
        if (const Graph* graph = types[next]->getGraph()) {
            for (unsigned index = 0; index < graph->getModuleCount(); ++index) {
                const ModuleType& used = graph->getModule(index)->getType();
                if (used.isComposite() && seen.insert(&used).second)
                    types.push_back(&used);
            }
        }
    }
    return types;
}

optional<std::vector<UsedType>> getUsedTypesCalleeFirst(const std::vector<const Module*>& modules)
{
    // Per type met: whether all the types it uses are in the order already.
    std::unordered_map<const ModuleType*, bool> finished;
    std::vector<UsedType> order;
    struct Frame {
        UsedType used;
        std::size_t next = 0;
    };
    // The walk of `modules` is the bottom frame, of no type, which reads
    // `modules` where they are rather than a copy.
    std::vector<Frame> path;
    path.push_back({});
    while (!path.empty()) {
        Frame& frame = path.back();
        const std::vector<const Module*>& walked = frame.used.type != nullptr ? frame.used.modules : modules;
        if (frame.next < walked.size()) {
            // The position advances before the push below, which may reallocate path and leave
            // frame dangling.
            const ModuleType& type = walked[frame.next++]->getType();
            if (!type.isComposite())
                continue;
            // An entry that is present but still false belongs to a type on the current path: if A
            // uses B and B uses A, the second meeting with A ends the search. A true entry is
            // already in the order and is skipped.
            const auto [entry, inserted] = finished.try_emplace(&type, false);
            if (!inserted && !entry->second)
                return nullopt;
            if (inserted)
                path.push_back({{&type, getEmittedModules(type)}});
            continue;
        }
        if (frame.used.type != nullptr) {
            finished[frame.used.type] = true;
            order.push_back(std::move(frame.used));
        }
        path.pop_back();
    }
    return order;
}

} // namespace orv
