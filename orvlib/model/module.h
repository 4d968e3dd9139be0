#pragma once

#include "model/notification.h"
#include "model/userdataprovider.h"

#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv {

class Graph;
class InputLink;
class ModuleInput;
class ModuleOutput;
class ModuleType;
class OutputLink;

/// One node of a graph: an instance of a ModuleType under a name, owning one
/// input link per input port and one output link per output port of its type,
/// in port order, and following later port changes of the type.
class Module : public UserDataProvider {
public:
    Module(const ModuleType& type, std::string name, std::string description = "");
    /// Undoes every link to and from the module, fires `destroying`, drops the
    /// subscriptions to the type, destroys the output links, then the input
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
    const std::string& getDescription() const { return m_description; }
    /// Always notifies, also when the name does not change.
    void setName(std::string name);
    void setDescription(std::string description);

    /// First link whose port has that name, or null.
    InputLink* getInput(std::string name);
    const InputLink* getInput(std::string name) const;
    /// Null when `index` is not below the count.
    InputLink* getInput(unsigned index);
    const InputLink* getInput(unsigned index) const;
    std::size_t getInputCount() const { return m_inputs.size(); }
    std::vector<InputLink*> getInputs();
    std::vector<const InputLink*> getInputs() const;

    OutputLink* getOutput(std::string name);
    const OutputLink* getOutput(std::string name) const;
    OutputLink* getOutput(unsigned index);
    const OutputLink* getOutput(unsigned index) const;
    std::size_t getOutputCount() const { return m_outputs.size(); }
    std::vector<OutputLink*> getOutputs();
    std::vector<const OutputLink*> getOutputs() const;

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
    friend class OutputLink;

    void onInputAdded(ModuleInput& port);
    void onOutputAdded(ModuleOutput& port);
    void onRemovingInput(ModuleInput& port);
    void onRemovingOutput(ModuleOutput& port);
    /// The position of the link of `port`; the link count when none stands for it.
    std::size_t findInputLink(const ModuleInput& port) const;
    std::size_t findOutputLink(const ModuleOutput& port) const;

    const ModuleType& m_type;
    std::string m_name;
    std::string m_description;
    std::vector<std::unique_ptr<InputLink>> m_inputs;
    std::vector<std::unique_ptr<OutputLink>> m_outputs;
    boost::signals2::scoped_connection m_inputAddedConnection;
    boost::signals2::scoped_connection m_outputAddedConnection;
    boost::signals2::scoped_connection m_removingInputConnection;
    boost::signals2::scoped_connection m_removingOutputConnection;
    // Cleared by a graph that tears its modules down: the modules downstream
    // die with it, so telling them that they changed is wasted (and quadratic
    // on long chains).
    bool m_propagatesChanges = true;
    // The graph that holds the module, kept by the graph for its name index.
    Graph* m_graph = nullptr;
    std::uint64_t m_graphSequence = 0;
    // Kept by the output links.
    std::size_t m_downstreamLinkCount = 0;
};

} // namespace orv
