#pragma once

#include "model/modulenameindex.h"
#include "model/noncopyable.h"
#include "model/notification.h"
#include "model/userdataprovider.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

class Module;
class ModuleType;

/// The inside of a composite type: the ordered modules it owns. Names need not
/// be unique; lookups by name take the first match in list order.
class Graph : public UserDataProvider, public NonCopyable {
public:
    Graph();
    /// Fires `destroying`, then destroys the modules in list order.
    ~Graph() override;

    Notification<void(Graph&)> destroying;
    Notification<void(Graph&, Module&, unsigned)> moduleAdded;
    Notification<void(Graph&, Module&, unsigned)> moduleRemoved;

    /// Appends the module; always true.
    bool addModule(std::unique_ptr<Module> module);
    Module* createModule(const ModuleType& type, std::string name);
    /// Named after the type: the first free of NAME_1, NAME_2, ...
    Module* createModule(const ModuleType& type);
    /// Disconnects the module and hands it back; null if not in this graph.
    std::unique_ptr<Module> removeModule(Module& module);

    /// The first module of that name in list order, or null.
    Module* getModule(std::string_view name);
    const Module* getModule(std::string_view name) const;
    Module* getModule(unsigned index);
    const Module* getModule(unsigned index) const;
    std::size_t getModuleCount() const { return m_modules.size(); }

    const Module* findModule(std::function<bool(const Module&)> predicate) const;
    Module* findModule(std::function<bool(Module&)> predicate);

    /// Every module in ascending order of depth.
    void traverseModulesByDepth(std::function<void(Module&)> function);

    /// Destroys all modules in list order, without `moduleRemoved`.
    void clear();

private:
    friend class Module;

    /// Clears the change propagation of every module, empties the list and the
    /// name index, then destroys the modules in former list order.
    void destroyModules();
    void indexModule(Module& module);
    void unindexModule(Module& module);
    /// Called by Module::setName before it notifies anyone, so that lookups
    /// are right for every subscriber.
    void reindexModule(Module& module, const std::string& oldName);
    /// Keeps m_firstFreeNumbers a lower bound once `name` is no longer borne.
    void releaseName(const std::string& name);

    std::vector<std::unique_ptr<Module>> m_modules;

    // Modules are added at the end, so order of addition is list order and
    // the index's first match is the graph's.
    ModuleNameIndex m_index;
    // Per type name, a number below which createModule(type) finds no free
    // name, so that naming many modules of one type stays linear.
    std::unordered_map<std::string, unsigned> m_firstFreeNumbers;
};

} // namespace orv
