/*
 * Keeps the ports of a module type in order and passes each port change on to the modules made
 * from it. Ports live in a list, with an index from name to position beside it that must be
 * updated together with the list. A composite type also owns an inner graph holding one module
 * each of two boundary types; adding or removing a port repeats the change on the matching
 * boundary type, so the inner graph sees it too. Additions are announced once the port is listed,
 * removals both before and after it goes.
 */
#include "model/moduletype.h"

#include "model/builtintype.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/outputlink.h"

#include <utility>

namespace orv {
namespace {

using PortIndex = std::unordered_map<std::string_view, std::size_t>;

// Up to this many ports a scan of the names beats hashing the name: nearly
// every type has a handful, and their modules look ports up by name as a
// document is read.
constexpr std::size_t kScannedPorts = 8;

// Both routes give the same answer because adding refuses a name already taken; either returns the
// list's size for an unknown name. With 8 ports the names are scanned, with 9 the index is asked.
template <class Port>
std::size_t findPosition(const PortIndex& index, const std::vector<std::unique_ptr<Port>>& ports,
                         std::string_view name)
{
    if (ports.size() <= kScannedPorts) {
        std::size_t position = 0;
        while (position < ports.size() && ports[position]->getName() != name)
            ++position;
        return position;
    }
    auto found = index.find(name);
    return found == index.end() ? ports.size() : found->second;
}

/// Takes the port at `position` out of the list and the index and hands it
/// back still alive, so that it is destroyed only once it is no longer listed.
template <class Port>
std::unique_ptr<Port> takePort(PortIndex& index,
                               std::vector<std::unique_ptr<Port>>& ports, std::size_t position)
{
    std::unique_ptr<Port> port = std::move(ports[position]);
    ports.erase(ports.begin() + static_cast<std::ptrdiff_t>(position));
    // The index key is a view of the port's own name, so it has to go while the port is still
    // alive.
    index.erase(port->getName());
    // Later ports have moved up by one: taking position 1 out of four leaves the old 2 and 3 at 1
    // and 2, and their index entries must follow.
    for (std::size_t i = position; i < ports.size(); ++i)
        index[ports[i]->getName()] = i;
    return port;
}

// Matches by identity and not just by name: a port of another type that bears the same name counts
// as absent, which gives the list's size.
template <class Port>
std::size_t positionOf(const PortIndex& index,
                       const std::vector<std::unique_ptr<Port>>& ports, const Port& port)
{
    std::size_t position = findPosition(index, ports, port.getName());
    return position < ports.size() && ports[position].get() == &port ? position : ports.size();
}

} // namespace

ModuleType::ModuleType(std::string name, Kind kind, std::string description)
    : m_name(std::move(name)), m_description(std::move(description)), m_kind(kind)
{
    // A primitive type made by hand under a built-in's name is that built-in,
    // as its name has always made it for the back ends.
    if (kind == Kind::Primitive) {
        if (const BuiltinDefinition* definition = findBuiltinDefinition(m_name))
            m_builtin = definition->identity;
    }
    if (!isComposite())
        return;
    m_graph = std::make_unique<Graph>();
    // The boundary types get kinds of their own that are not composite; otherwise each would build
    // an inner graph in turn, without end.
    m_inputsType = std::make_unique<ModuleType>("inputs", Kind::GraphInputs);
    m_outputsType = std::make_unique<ModuleType>("outputs", Kind::GraphOutputs);
    m_graph->createModule(*m_inputsType, "inputs");
    m_graph->createModule(*m_outputsType, "outputs");
}

ModuleType::ModuleType(std::string name, BuiltinType builtin, std::string description)
    : ModuleType(std::move(name), Kind::Primitive, std::move(description))
{
    // Set after the delegated constructor, so the identity given here replaces whatever the name
    // led to there.
    m_builtin = builtin;
}

ModuleType::ModuleType(std::string name, std::string description)
    : ModuleType(std::move(name), Kind::Composite, std::move(description))
{
}

ModuleType::~ModuleType()
{
    // Fires first, while the ports and the inner graph can still be read.
    destroying(*this);
    // The boundary modules outlive their types here; a module's destructor
    // never reads its type.
    m_outputsType.reset();
    m_inputsType.reset();
    m_graph.reset();
    // Ports go one by one in port order, outputs before inputs; a vector left to destroy itself
    // promises no order for its elements.
    for (auto& output : m_outputs)
        output.reset();
    for (auto& input : m_inputs)
        input.reset();
}

std::size_t ModuleType::findInputPosition(std::string_view name) const
{
    return findPosition(m_inputsByName, m_inputs, name);
}

std::size_t ModuleType::findOutputPosition(std::string_view name) const
{
    return findPosition(m_outputsByName, m_outputs, name);
}

ModuleInput* ModuleType::getInput(std::string_view name)
{
    std::size_t position = findInputPosition(name);
    return position < m_inputs.size() ? m_inputs[position].get() : nullptr;
}

const ModuleInput* ModuleType::getInput(std::string_view name) const
{
    // The cast only shares the lookup: the other overload changes nothing in the type.
    return const_cast<ModuleType*>(this)->getInput(name);
}

ModuleOutput* ModuleType::getOutput(std::string_view name)
{
    std::size_t position = findOutputPosition(name);
    return position < m_outputs.size() ? m_outputs[position].get() : nullptr;
}

const ModuleOutput* ModuleType::getOutput(std::string_view name) const
{
    return const_cast<ModuleType*>(this)->getOutput(name);
}

void ModuleType::forEachInput(std::function<void(const ModuleInput&)> function) const
{
    // Runs over the live list, so the function must not add or remove inputs of this type.
    for (const auto& input : m_inputs)
        function(*input);
}

void ModuleType::forEachInput(std::function<void(ModuleInput&)> function)
{
    for (const auto& input : m_inputs)
        function(*input);
}

void ModuleType::forEachOutput(std::function<void(const ModuleOutput&)> function) const
{
    for (const auto& output : m_outputs)
        function(*output);
}

void ModuleType::forEachOutput(std::function<void(ModuleOutput&)> function)
{
    for (const auto& output : m_outputs)
        function(*output);
}

void ModuleType::setName(std::string name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    // Passes the member, as the parameter has been moved from.
    nameChanged(*this, m_name);
}

void ModuleType::setDescription(std::string description)
{
    if (description == m_description)
        return;
    m_description = std::move(description);
    descriptionChanged(*this, m_description);
}

ModuleInput* ModuleType::addInput(std::string name, SignalValue defaultValue)
{
    // A taken name changes nothing and fires nothing.
    if (m_inputsByName.count(name))
        return nullptr;
    m_inputs.push_back(std::make_unique<ModuleInput>(name, defaultValue, *this));
    ModuleInput& input = *m_inputs.back();
    // Keyed by the port's own string: a view of the parameter would dangle once this returns.
    m_inputsByName.emplace(input.getName(), m_inputs.size() - 1);
    // An input of the composite is a source inside it, hence the boundary output; the boundary
    // input of the same name carries the default value. Both exist before the instances and
    // subscribers hear of the new port.
    if (isComposite()) {
        m_inputsType->addOutput(name, input.getSignalType());
        m_inputsType->addInput(name, std::move(defaultValue));
    }
    inputAdded.fire(m_instances, [&input](Module& module) { module.onInputAdded(input); }, input);
    return &input;
}

ModuleInput* ModuleType::addInput(std::string name, SignalType type)
{
    return addInput(std::move(name), SignalValue(type));
}

ModuleOutput* ModuleType::addOutput(std::string name, SignalType type)
{
    if (m_outputsByName.count(name))
        return nullptr;
    m_outputs.push_back(std::make_unique<ModuleOutput>(name, type, *this));
    ModuleOutput& output = *m_outputs.back();
    m_outputsByName.emplace(output.getName(), m_outputs.size() - 1);
    // Mirrored as in addInput: the boundary input is where the inner graph delivers the value.
    if (isComposite()) {
        m_outputsType->addOutput(name, type);
        m_outputsType->addInput(name, type);
    }
    outputAdded.fire(m_instances, [&output](Module& module) { module.onOutputAdded(output); }, output);
    return &output;
}

bool ModuleType::removeInput(ModuleInput& input)
{
    // A port that is not in this type's list is refused before anyone is told.
    if (positionOf(m_inputsByName, m_inputs, input) == m_inputs.size())
        return false;
    // Told while the port is still alive and listed, so that modules can find the link that stands
    // for it.
    removingInput.fire(m_instances, [&input](Module& module) { module.onRemovingInput(input); }, input);
    if (isComposite()) {
        // Both mirrors are found through the port's name, so they go before the port does. Relies
        // on addInput having made them.
        m_inputsType->removeOutput(*m_inputsType->getOutput(input.getName()));
        m_inputsType->removeInput(*m_inputsType->getInput(input.getName()));
    }
    // Found again: subscribers may have changed the list meanwhile.
    std::size_t position = positionOf(m_inputsByName, m_inputs, input);
    if (position < m_inputs.size())
        takePort(m_inputsByName, m_inputs, position).reset();
    // Carries the type alone, since the port is already destroyed.
    inputRemoved(*this);
    return true;
}

bool ModuleType::removeOutput(ModuleOutput& output)
{
    if (positionOf(m_outputsByName, m_outputs, output) == m_outputs.size())
        return false;
    // Same order as in removeInput: announce, drop the mirrors, destroy the port, announce again.
    removingOutput.fire(m_instances, [&output](Module& module) { module.onRemovingOutput(output); }, output);
    if (isComposite()) {
        m_outputsType->removeOutput(*m_outputsType->getOutput(output.getName()));
        m_outputsType->removeInput(*m_outputsType->getInput(output.getName()));
    }
    std::size_t position = positionOf(m_outputsByName, m_outputs, output);
    if (position < m_outputs.size())
        takePort(m_outputsByName, m_outputs, position).reset();
    outputRemoved(*this);
    return true;
}

const Module* ModuleType::getInputModule() const
{
    // Only a composite type has an inner graph to search.
    if (!isComposite())
        return nullptr;
    const Graph& graph = *m_graph;
    return graph.findModule([](const Module& module) { return module.getType().getKind() == Kind::GraphInputs; });
}

const Module* ModuleType::getOutputModule() const
{
    if (!isComposite())
        return nullptr;
    const Graph& graph = *m_graph;
    return graph.findModule([](const Module& module) { return module.getType().getKind() == Kind::GraphOutputs; });
}

ModuleOutput* ModuleType::exportInternalOutput(OutputLink& link, std::string name)
{
    if (!isComposite())
        return nullptr;
    // Adding the port also gives the outputs boundary type an input of that name. Exporting as
    // "sum" thus makes an output "sum" here and an input "sum" on the boundary module, which is
    // then linked to the given output link. When the name is taken the result is null and the
    // existing port keeps its link.
    ModuleOutput* output = addOutput(name, link.getModuleOutput().getSignalType());
    if (!output)
        return nullptr;
    // Found by its kind: the caller may have renamed it or taken it out.
    if (const Module* outputs = getOutputModule()) {
        if (InputLink* exported = const_cast<Module*>(outputs)->getInput(name))
            exported->link(link);
    }
    // Returned even when no outputs module was found; the new port then stays unlinked inside.
    return output;
}

} // namespace orv
