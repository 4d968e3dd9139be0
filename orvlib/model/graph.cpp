/*
 * Owns the modules of a graph in a list and keeps three things in step with it: each module's own
 * position and graph pointer, the name index, and the per-type hints for automatic names. Adding
 * and removing update all of these before their notification fires, so subscribers see a
 * consistent graph. Renaming and removal also go through releaseName, which lowers a hint when a
 * smaller number becomes free. Destruction and clear share one bulk path that skips the per-module
 * bookkeeping.
 */
#include "model/graph.h"

#include "model/longestchain.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <algorithm>
#include <utility>

namespace orv {

Graph::Graph() = default;

// Subscribers to destroying still find every module in place, since the modules go only
// afterwards.
Graph::~Graph()
{
    destroying(*this);
    destroyModules();
}

// Takes ownership; a null pointer is refused with false and changes nothing. The index passed to
// subscribers is the size before the append, so the first module gets 0.
bool Graph::addModule(std::unique_ptr<Module> module)
{
    if (!module)
        return false;
    Module& added = *module;
    const auto index = static_cast<unsigned>(m_modules.size());
    m_modules.push_back(std::move(module));
    added.m_position = index;
    indexModule(added);
    moduleAdded(*this, added, index);
    return true;
}

Module* Graph::createModule(const ModuleType& type, std::string name)
{
    auto module = std::make_unique<Module>(type, std::move(name), "");
    // Taken before the move, which leaves the local pointer empty; the graph owns the module from
    // then on.
    Module* created = module.get();
    addModule(std::move(module));
    return created;
}

// The hint starts at 1 and stays on the last number used, not the one after. With add1_1 and
// add1_2 present and a hint of 2, the loop finds add1_2 taken, moves the hint to 3 and creates
// add1_3.
Module* Graph::createModule(const ModuleType& type)
{
    // Numbers below the remembered one are taken, so starting there yields
    // the first free name all the same.
    unsigned& number = m_firstFreeNumbers.emplace(type.getName(), 1).first->second;
    std::string name = type.getName() + "_" + std::to_string(number);
    while (getModule(name))
        name = type.getName() + "_" + std::to_string(++number);
    return createModule(type, std::move(name));
}

std::unique_ptr<Module> Graph::removeModule(Module& module)
{
    if (module.m_graph != this)
        return nullptr;
    // Unlinking runs subscribers while the module is still listed and indexed. If one of them
    // removes it, the search below fails and the result is null.
    module.disconnect();
    // Looked up only now: subscribers to the unlinking may have moved it.
    auto found = std::find_if(m_modules.begin(), m_modules.end(),
                              [&module](const std::unique_ptr<Module>& candidate) { return candidate.get() == &module; });
    if (found == m_modules.end())
        return nullptr;
    const auto index = static_cast<unsigned>(found - m_modules.begin());
    std::unique_ptr<Module> removed = std::move(*found);
    // The modules after it move up a place.
    found = m_modules.erase(found);
    // Removing index 1 of four modules turns positions 2 and 3 into 1 and 2.
    for (; found != m_modules.end(); ++found)
        --(*found)->m_position;
    unindexModule(module);
    // The index is the place the module had before removal. The module itself is still alive here,
    // held by the local pointer, but it no longer belongs to the graph.
    moduleRemoved(*this, module, index);
    return removed;
}

Module* Graph::getModule(std::string_view name)
{
    return m_index.find(name);
}

const Module* Graph::getModule(std::string_view name) const
{
    return m_index.find(name);
}

Module* Graph::getModule(unsigned index)
{
    return index < m_modules.size() ? m_modules[index].get() : nullptr;
}

const Module* Graph::getModule(unsigned index) const
{
    return index < m_modules.size() ? m_modules[index].get() : nullptr;
}

const Module* Graph::findModule(std::function<bool(const Module&)> predicate) const
{
    for (const auto& module : m_modules) {
        if (predicate(*module))
            return module.get();
    }
    return nullptr;
}

Module* Graph::findModule(std::function<bool(Module&)> predicate)
{
    for (const auto& module : m_modules) {
        if (predicate(*module))
            return module.get();
    }
    return nullptr;
}

// The whole order is settled before the first call, so relinking inside the function does not
// alter it. The entries are plain pointers, so the function must not destroy a module that is
// still to be visited.
void Graph::traverseModulesByDepth(std::function<void(Module&)> function)
{
    LongestChain depths(WalkDirection::Upstream);
    std::vector<std::pair<int, Module*>> byDepth;
    byDepth.reserve(m_modules.size());
    for (const auto& module : m_modules)
        byDepth.emplace_back(depths.lengthFrom(*module), module.get());
    // Modules of equal depth keep their list order.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    for (const auto& entry : byDepth)
        function(*entry.second);
}

// The graph remains usable afterwards, and automatic names start again at 1.
void Graph::clear()
{
    destroyModules();
}

void Graph::destroyModules()
{
    // Every module goes, so telling the survivors downstream that they changed
    // is wasted work, and quadratic on long chains.
    for (const auto& module : m_modules) {
        // Cleared on all modules before any is destroyed, because a dying module's unlinking can
        // reach modules later in the list. InputLink::propagateChange returns at once when its
        // owner's flag is off.
        module->m_propagatesChanges = false;
        module->m_graph = nullptr;
    }
    // With the list moved aside and the index emptied, code that runs during the destructors finds
    // an empty graph, not half-destroyed modules.
    std::vector<std::unique_ptr<Module>> modules = std::move(m_modules);
    m_modules.clear();
    m_index.clear();
    m_firstFreeNumbers.clear();
    // Reset one by one to fix the order, as a vector does not promise in which order it destroys
    // its elements.
    for (auto& module : modules)
        module.reset();
}

void Graph::indexModule(Module& module)
{
    module.m_graph = this;
    m_index.add(module);
}

void Graph::unindexModule(Module& module)
{
    m_index.remove(module);
    // Asked after the removal, or the module would find itself. Names may repeat, so the name is
    // free only if no other module bears it.
    if (!m_index.find(module.getName()))
        releaseName(module.getName());
    module.m_graph = nullptr;
}

void Graph::reindexModule(Module& module, const std::string& oldName)
{
    m_index.rename(module, oldName);
    if (!m_index.find(oldName))
        releaseName(oldName);
}

// With a hint of 5, freeing add1_3 lowers the hint for add1 to 3, while freeing add1_7 leaves it
// at 5. The last underscore separates base and number, so type names may contain underscores
// themselves.
void Graph::releaseName(const std::string& name)
{
    // A name freed of the form BASE_NUMBER may be the first free one for BASE.
    std::size_t separator = name.rfind('_');
    if (separator == std::string::npos || separator + 1 == name.size())
        return;
    auto hint = m_firstFreeNumbers.find(name.substr(0, separator));
    // Without a hint, numbering for this base starts at 1 anyway.
    if (hint == m_firstFreeNumbers.end())
        return;
    unsigned long number = 0;
    for (std::size_t i = separator + 1; i < name.size(); ++i) {
        // Gives up on a non-digit, or once the digits read so far reach the hint, as a larger
        // number cannot lower it.
        if (name[i] < '0' || name[i] > '9' || number >= hint->second)
            return;
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    // Zero is left out because automatic numbers start at 1.
    if (number > 0 && number < hint->second)
        hint->second = static_cast<unsigned>(number);
}

} // namespace orv
