#pragma once

#include "model/inputlink.h"
#include "model/linkslot.h"
#include "model/modulenameindex.h"
#include "model/modulewalk.h"
#include "model/notification.h"
#include "model/outputlink.h"
#include "model/typeinstances.h"
#include "model/userdataprovider.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Graph;
class ModuleInput;
class ModuleOutput;
class ModuleType;

/// One node of a graph: an instance of a ModuleType under a name, owning one
/// input link per input port and one output link per output port of its type,
/// in port order, and following later port changes of the type. A link is
/// made when it is first asked for; until then the module holds its port.
class Module : public UserDataProvider {
public:
    Module(const ModuleType& type, std::string name, std::string description = "");
    /// Undoes every link to and from the module, fires `destroying`, leaves
    /// the type's list of modules, destroys the output links, then the input
    /// links. Never reads the type: it may be gone already.
    ~Module() override;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Notification<void(Module&, const std::string&)> nameChanged;
    Notification<void(Module&, const std::string&)> descriptionChanged;
    Notification<void(Module&)> destroying;
    Notification<void(Module&, InputLink&)> inputAdded;
    Notification<void(Module&, const ModuleInput&)> inputRemoved;
    Notification<void(Module&, OutputLink&)> outputAdded;
    Notification<void(Module&, const ModuleOutput&)> outputRemoved;
    /// An input link of this module or of a module upstream was linked,
    /// unlinked or given an unlinked value.
    Notification<void(Module&)> changed;

    const ModuleType& getType() const { return m_type; }
    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const;
    /// Always notifies, also when the name does not change.
    void setName(std::string name);
    void setDescription(std::string description);

    /// First link whose port has that name, or null.
    InputLink* getInput(std::string_view name);
    const InputLink* getInput(std::string_view name) const;
    /// Null when `index` is not below the count.
    InputLink* getInput(unsigned index);
    const InputLink* getInput(unsigned index) const;
    std::size_t getInputCount() const { return m_inputs.size(); }
    std::vector<InputLink*> getInputs();
    std::vector<const InputLink*> getInputs() const;

    OutputLink* getOutput(std::string_view name);
    const OutputLink* getOutput(std::string_view name) const;
    OutputLink* getOutput(unsigned index);
    const OutputLink* getOutput(unsigned index) const;
    std::size_t getOutputCount() const { return m_outputs.size(); }
    std::vector<OutputLink*> getOutputs();
    std::vector<const OutputLink*> getOutputs() const;

    /// The output link that input `index` is linked to; null when it is
    /// unlinked or `index` is not below the count. Unlike
    /// getInput(index)->getOutputLink(), makes no link.
    OutputLink* getInputSource(unsigned index) const;

    /// Afterwards nothing is linked to or from the module.
    void disconnect();

    /// How many input links, of any module, are linked to this module's
    /// outputs: walks downstream skip a module with none at once, however many
    /// outputs it has.
    std::size_t getDownstreamLinkCount() const { return m_downstreamLinkCount; }

    /// Every module upstream, each after its own ancestors; not this one.
    void traverseAncestors(std::function<void(const Module&)> function) const;
    /// Every module downstream, each after its own descendants, this one last.
    void traverseDescendants(std::function<void(const Module&)> function) const;
    void traverseDescendants(std::function<void(Module&)> function);

    /// Length of the longest chain of links upstream (depth) or downstream
    /// (height). Links that close a cycle are ignored.
    int getDepth() const;
    int getHeight() const;

    /// The owners of `outputs` and every module they depend on through linked
    /// inputs not in `ignoredInputs`, each once, each after its dependencies.
    /// An input whose source is still being expanded (a cycle) is skipped.
    static std::vector<const Module*> getDependenciesSorted(const std::vector<const OutputLink*>& outputs,
                                                            const std::set<const InputLink*>& ignoredInputs);
    static std::vector<Module*> getDependenciesSorted(const std::vector<OutputLink*>& outputs,
                                                      const std::set<InputLink*>& ignoredInputs);

private:
    friend class Graph;
    friend class InputLink;
    friend class ModuleNameIndex;
    friend class ModuleType;
    friend class OutputLink;
    friend class TypeInstances;
    friend class VisitStates;
    friend void appendNeighbours(const Module&, WalkDirection, std::vector<Module*>&);

    using InputSlot = LinkSlot<InputLink, ModuleInput, &InputLink::getModuleInput>;
    using OutputSlot = LinkSlot<OutputLink, ModuleOutput, &OutputLink::getModuleOutput>;

    /// The link at `position`, made now if it was not yet.
    InputLink& inputAt(std::size_t position) const;
    OutputLink& outputAt(std::size_t position) const;

    /// Unlink what is linked to the module's own inputs, or to its outputs;
    /// links never made have nothing to undo.
    void unlinkInputs();
    void unlinkOutputs();

    // Told by the type, in their turn among the subscribers of the change.
    void onInputAdded(ModuleInput& port);
    void onOutputAdded(ModuleOutput& port);
    void onRemovingInput(ModuleInput& port);
    void onRemovingOutput(ModuleOutput& port);
    /// The position of the link of `port`; the link count when none stands for it.
    std::size_t findInputLink(const ModuleInput& port) const;
    std::size_t findOutputLink(const ModuleOutput& port) const;

    const ModuleType& m_type;
    std::string m_name;
    // Nearly every module has none: null then, a pointer's room in each.
    std::unique_ptr<std::string> m_description;
    // Mutable: const lookups make the links they hand out.
    mutable std::vector<InputSlot> m_inputs;
    mutable std::vector<OutputSlot> m_outputs;
    // Kept by the type.
    TypeInstances::Hook m_typeHook;
    // Cleared by a graph that tears its modules down: the modules downstream
    // die with it, so telling them that they changed is wasted (and quadratic
    // on long chains).
    bool m_propagatesChanges = true;
    // The graph that holds the module, the module's place in the graph's list
    // and in its name index, kept by the graph.
    std::uint32_t m_position = 0;
    Graph* m_graph = nullptr;
    ModuleNameIndex::Hook m_nameHook;
    // Kept by the output links.
    std::size_t m_downstreamLinkCount = 0;
};

} // namespace orv
