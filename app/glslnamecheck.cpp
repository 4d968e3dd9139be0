/*
 * Searches a type, and the composite types its graph uses, for a port name that GLSL cannot take.
 * One helper checks the ports of a single type; the public function walks the graphs with its own
 * stack and stops at the first hit.
 */
#include "glslnamecheck.h"

#include "glsl/glslnames.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace orv {

namespace {

optional<std::string> findUnusablePortOf(const ModuleType& type)
{
    for (const auto& input : type.getInputs()) {
        if (!glsl::isUsableGlslName(input->getName())) {
            return input->getName();
        }
    }
    for (const auto& output : type.getOutputs()) {
        if (!glsl::isUsableGlslName(output->getName()) || type.getInput(output->getName()) != nullptr) {
            return output->getName();
        }
    }
    return nullopt;
}

} // namespace

optional<UnusablePortName> findUnusablePortName(const ModuleType& type)
{
    // Depth first without recursion: types may nest many thousands deep.
    std::unordered_set<const ModuleType*> checked{&type};
    // Each entry holds a type and the index of the next module to visit in its graph, so a type
    // resumes where it left off once the types below it are done.
    std::vector<std::pair<const ModuleType*, unsigned>> path{{&type, 0u}};
    if (optional<std::string> port = findUnusablePortOf(type)) {
        return UnusablePortName{*port, type.getName()};
    }
    while (!path.empty()) {
        // These are references into the vector's last element. The index must be advanced before
        // emplace_back below, which may reallocate and leave them dangling.
        auto& [current, nextModule] = path.back();
        const Graph* graph = current->getGraph();
        if (graph == nullptr || nextModule >= graph->getModuleCount()) {
            path.pop_back();
            continue;
        }
        const ModuleType& used = graph->getModule(nextModule++)->getType();
        if (!used.isComposite() || !checked.insert(&used).second) {
            continue;
        }
        if (optional<std::string> port = findUnusablePortOf(used)) {
            return UnusablePortName{*port, used.getName()};
        }
        path.emplace_back(&used, 0u);
    }
    return nullopt;
}

} // namespace orv
