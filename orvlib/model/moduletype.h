#pragma once

#include "model/builtintype.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/noncopyable.h"
#include "model/notification.h"
#include "model/sequencednotification.h"
#include "model/signalvalue.h"
#include "model/typeinstances.h"
#include "model/userdataprovider.h"
#include "optional.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

class Graph;
class Module;
class OutputLink;

/// What a module is: a name, a description and ordered input and output ports.
/// A composite type also owns the graph that computes it, and two internal
/// types "inputs" and "outputs" whose modules stand for its boundary.
class ModuleType : public NonCopyable, public UserDataProvider {
public:
    enum class Kind : std::uint32_t { Primitive = 0, Composite = 1, GraphInputs = 2, GraphOutputs = 3 };

    /// A primitive type named like a built-in of the catalogue is that
    /// built-in (see getBuiltin).
    ModuleType(std::string name, Kind kind, std::string description = "");
    /// A primitive type that is the built-in `builtin`: back ends implement it
    /// by that identity, whatever its name.
    ModuleType(std::string name, BuiltinType builtin, std::string description);
    /// A composite type.
    ModuleType(std::string name, std::string description);
    /// Fires `destroying`, then destroys (for a composite) the internal type
    /// "outputs", the internal type "inputs" and the graph, then the outputs
    /// and the inputs in list order.
    ~ModuleType() override;

    Notification<void(ModuleType&, const std::string&)> nameChanged;
    Notification<void(ModuleType&, const std::string&)> descriptionChanged;
    // The type's modules hear these four in their turn among the subscribers:
    // in order of subscription, a module subscribing when it is made.
    SequencedNotification<void(ModuleInput&)> inputAdded{m_instances};
    SequencedNotification<void(ModuleInput&)> removingInput{m_instances};
    Notification<void(ModuleType&)> inputRemoved;
    SequencedNotification<void(ModuleOutput&)> outputAdded{m_instances};
    SequencedNotification<void(ModuleOutput&)> removingOutput{m_instances};
    Notification<void(ModuleType&)> outputRemoved;
    Notification<void(ModuleType&)> destroying;

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    Kind getKind() const { return m_kind; }
    bool isComposite() const { return m_kind == Kind::Composite; }
    /// Which built-in the type is: set for the catalogue's types and for a
    /// primitive type created under a built-in's name; unset for every other
    /// type, a document's own (composite) type of a built-in's name included.
    optional<BuiltinType> getBuiltin() const { return m_builtin; }

    const std::vector<std::unique_ptr<ModuleInput>>& getInputs() const { return m_inputs; }
    const std::vector<std::unique_ptr<ModuleOutput>>& getOutputs() const { return m_outputs; }
    /// The port with exactly that name, or null.
    ModuleInput* getInput(std::string_view name);
    const ModuleInput* getInput(std::string_view name) const;
    ModuleOutput* getOutput(std::string_view name);
    const ModuleOutput* getOutput(std::string_view name) const;

    void forEachInput(std::function<void(const ModuleInput&)> function) const;
    void forEachInput(std::function<void(ModuleInput&)> function);
    void forEachOutput(std::function<void(const ModuleOutput&)> function) const;
    void forEachOutput(std::function<void(ModuleOutput&)> function);

    /// Fires `nameChanged` only when the name differs.
    void setName(std::string name);
    void setDescription(std::string description);

    /// Null, with no change, when the name is taken.
    ModuleInput* addInput(std::string name, SignalValue defaultValue);
    ModuleInput* addInput(std::string name, SignalType type);
    ModuleOutput* addOutput(std::string name, SignalType type);
    /// False when the port is not one of this type's.
    bool removeInput(ModuleInput& input);
    bool removeOutput(ModuleOutput& output);

    // Composite types only.

    /// The graph of a composite, null for other kinds.
    Graph* getGraph() { return m_graph.get(); }
    const Graph* getGraph() const { return m_graph.get(); }
    /// The boundary modules "inputs" and "outputs"; precondition isComposite().
    const Module* getInputModule() const;
    const Module* getOutputModule() const;
    /// Adds an output carrying the value of `link` (an output link of a module
    /// of the graph); null when the name is taken. Precondition isComposite().
    ModuleOutput* exportInternalOutput(OutputLink& link, std::string name);

private:
    // Module finds the link of a port by the port's position, and joins and
    // leaves the type's list of modules.
    friend class Module;

    /// The position of the port with that name; the port count when none has it.
    std::size_t findInputPosition(std::string_view name) const;
    std::size_t findOutputPosition(std::string_view name) const;

    std::string m_name;
    std::string m_description;
    Kind m_kind;
    optional<BuiltinType> m_builtin;
    std::vector<std::unique_ptr<ModuleInput>> m_inputs;
    std::vector<std::unique_ptr<ModuleOutput>> m_outputs;
    std::unique_ptr<Graph> m_graph;
    std::unique_ptr<ModuleType> m_inputsType;
    std::unique_ptr<ModuleType> m_outputsType;
    // Port positions by name, so that lookups stay fast for types with very
    // many ports; kept right through every addition and removal. The keys
    // view the names of the ports, which never change while they are listed.
    std::unordered_map<std::string_view, std::size_t> m_inputsByName;
    std::unordered_map<std::string_view, std::size_t> m_outputsByName;
    // Told of every port change in their turn among the subscribers. Named by
    // the four notifications above, which only keep a reference to it.
    TypeInstances m_instances;
};

} // namespace orv
