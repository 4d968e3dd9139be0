#include "model/module.h"

#include "model/graph.h"
#include "model/inputlink.h"
#include "model/longestchain.h"
#include "model/moduletype.h"
#include "model/modulewalk.h"
#include "model/outputlink.h"

#include <unordered_map>
#include <utility>

namespace orv {
namespace {

/// The position of the link that stands for `port`: normally `expected`, the
/// port's position in its type, but not while the type adds or removes a
/// port; the link count when no link stands for it.
template <class Link, class Port>
std::size_t positionOfLink(const std::vector<std::unique_ptr<Link>>& links, const Port& port, std::size_t expected,
                           const Port& (Link::*portOf)() const)
{
    if (expected < links.size() && &((*links[expected]).*portOf)() == &port)
        return expected;
    std::size_t position = 0;
    while (position < links.size() && &((*links[position]).*portOf)() != &port)
        ++position;
    return position;
}

/// The dependency order, alike for const and mutable modules: `M` is the
/// module type handed out, `O` and `I` the link types of the arguments.
template <class M, class O, class I>
std::vector<M*> sortDependencies(const std::vector<O*>& outputs, const std::set<I*>& ignoredInputs)
{
    // A module is expanded when it was first on top of the stack and done
    // when it completed; an input whose source is expanded but not done
    // closes a cycle and is skipped.
    enum class State { Expanded, Done };
    std::unordered_map<const Module*, State> states;
    std::vector<M*> stack;
    std::vector<M*> result;
    for (O* output : outputs)
        stack.push_back(&output->getOwner());

    while (!stack.empty()) {
        M* module = stack.back();
        auto found = states.find(module);
        if (found != states.end() && found->second == State::Done) {
            stack.pop_back();
            continue;
        }
        states[module] = State::Expanded;
        bool waits = false;
        for (unsigned i = 0; i < module->getInputCount(); ++i) {
            I* input = module->getInput(i);
            if (!input->getOutputLink() || ignoredInputs.count(input))
                continue;
            M* source = &input->getOutputLink()->getOwner();
            if (states.count(source))
                continue;
            stack.push_back(source);
            waits = true;
        }
        if (!waits) {
            states[module] = State::Done;
            result.push_back(module);
            stack.pop_back();
        }
    }
    return result;
}

} // namespace

Module::Module(const ModuleType& type, std::string name, std::string description)
    : m_type(type), m_name(std::move(name)), m_description(std::move(description))
{
    for (const auto& port : type.getInputs())
        onInputAdded(*port);
    for (const auto& port : type.getOutputs())
        onOutputAdded(*port);
    // The type's notifications are not const, although the type is to us.
    ModuleType& followed = const_cast<ModuleType&>(type);
    m_inputAddedConnection = followed.inputAdded.connect([this](ModuleInput& port) { onInputAdded(port); });
    m_outputAddedConnection = followed.outputAdded.connect([this](ModuleOutput& port) { onOutputAdded(port); });
    m_removingInputConnection =
        followed.removingInput.connect([this](ModuleInput& port) { onRemovingInput(port); });
    m_removingOutputConnection =
        followed.removingOutput.connect([this](ModuleOutput& port) { onRemovingOutput(port); });
}

Module::~Module()
{
    // Only links are read here: the type and its ports may be gone already.
    for (OutputLink* output : getOutputs())
        output->unlinkAll();
    for (InputLink* input : getInputs())
        input->unlink();
    destroying(*this);
    m_inputAddedConnection.disconnect();
    m_outputAddedConnection.disconnect();
    m_removingInputConnection.disconnect();
    m_removingOutputConnection.disconnect();
    for (auto& output : m_outputs)
        output.reset();
    for (auto& input : m_inputs)
        input.reset();
}

void Module::setName(std::string name)
{
    const std::string oldName = std::exchange(m_name, std::move(name));
    if (m_graph)
        m_graph->reindexModule(*this, oldName);
    nameChanged(*this, m_name);
}

void Module::setDescription(std::string description)
{
    m_description = std::move(description);
    descriptionChanged(*this, m_description);
}

InputLink* Module::getInput(std::string name)
{
    const ModuleInput* port = m_type.getInput(std::move(name));
    if (!port)
        return nullptr;
    const std::size_t position = findInputLink(*port);
    return position < m_inputs.size() ? m_inputs[position].get() : nullptr;
}

const InputLink* Module::getInput(std::string name) const
{
    return const_cast<Module*>(this)->getInput(std::move(name));
}

InputLink* Module::getInput(unsigned index)
{
    return index < m_inputs.size() ? m_inputs[index].get() : nullptr;
}

const InputLink* Module::getInput(unsigned index) const
{
    return index < m_inputs.size() ? m_inputs[index].get() : nullptr;
}

std::vector<InputLink*> Module::getInputs()
{
    std::vector<InputLink*> inputs;
    inputs.reserve(m_inputs.size());
    for (const auto& input : m_inputs)
        inputs.push_back(input.get());
    return inputs;
}

std::vector<const InputLink*> Module::getInputs() const
{
    std::vector<const InputLink*> inputs;
    inputs.reserve(m_inputs.size());
    for (const auto& input : m_inputs)
        inputs.push_back(input.get());
    return inputs;
}

OutputLink* Module::getOutput(std::string name)
{
    const ModuleOutput* port = m_type.getOutput(std::move(name));
    if (!port)
        return nullptr;
    const std::size_t position = findOutputLink(*port);
    return position < m_outputs.size() ? m_outputs[position].get() : nullptr;
}

const OutputLink* Module::getOutput(std::string name) const
{
    return const_cast<Module*>(this)->getOutput(std::move(name));
}

OutputLink* Module::getOutput(unsigned index)
{
    return index < m_outputs.size() ? m_outputs[index].get() : nullptr;
}

const OutputLink* Module::getOutput(unsigned index) const
{
    return index < m_outputs.size() ? m_outputs[index].get() : nullptr;
}

std::vector<OutputLink*> Module::getOutputs()
{
    std::vector<OutputLink*> outputs;
    outputs.reserve(m_outputs.size());
    for (const auto& output : m_outputs)
        outputs.push_back(output.get());
    return outputs;
}

std::vector<const OutputLink*> Module::getOutputs() const
{
    std::vector<const OutputLink*> outputs;
    outputs.reserve(m_outputs.size());
    for (const auto& output : m_outputs)
        outputs.push_back(output.get());
    return outputs;
}

void Module::disconnect()
{
    for (InputLink* input : getInputs())
        input->unlink();
    for (OutputLink* output : getOutputs())
        output->unlinkAll();
}

void Module::traverseAncestors(std::function<void(const Module&)> function) const
{
    walkPostOrder(*this, WalkDirection::Upstream, [&function](Module& module) { function(module); });
}

void Module::traverseDescendants(std::function<void(const Module&)> function) const
{
    walkPostOrder(*this, WalkDirection::Downstream, [&function](Module& module) { function(module); });
    function(*this);
}

void Module::traverseDescendants(std::function<void(Module&)> function)
{
    walkPostOrder(*this, WalkDirection::Downstream, function);
    function(*this);
}

int Module::getDepth() const
{
    return LongestChain(WalkDirection::Upstream).lengthFrom(*this);
}

int Module::getHeight() const
{
    return LongestChain(WalkDirection::Downstream).lengthFrom(*this);
}

std::vector<const Module*> Module::getDependenciesSorted(const std::vector<const OutputLink*>& outputs,
                                                         const std::set<const InputLink*>& ignoredInputs)
{
    return sortDependencies<const Module>(outputs, ignoredInputs);
}

std::vector<Module*> Module::getDependenciesSorted(const std::vector<OutputLink*>& outputs,
                                                   const std::set<InputLink*>& ignoredInputs)
{
    return sortDependencies<Module>(outputs, ignoredInputs);
}

void Module::onInputAdded(ModuleInput& port)
{
    m_inputs.push_back(std::make_unique<InputLink>(*this, port));
    inputAdded(*this, *m_inputs.back());
}

void Module::onOutputAdded(ModuleOutput& port)
{
    m_outputs.push_back(std::make_unique<OutputLink>(*this, port));
    outputAdded(*this, *m_outputs.back());
}

void Module::onRemovingInput(ModuleInput& port)
{
    std::size_t position = findInputLink(port);
    if (position == m_inputs.size())
        return;
    m_inputs[position]->unlink();
    // Found again: subscribers to the unlinking may have changed the list.
    position = findInputLink(port);
    if (position == m_inputs.size())
        return;
    std::unique_ptr<InputLink> link = std::move(m_inputs[position]);
    m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(position));
    link.reset();
    inputRemoved(*this, port);
}

void Module::onRemovingOutput(ModuleOutput& port)
{
    std::size_t position = findOutputLink(port);
    if (position == m_outputs.size())
        return;
    m_outputs[position]->unlinkAll();
    position = findOutputLink(port);
    if (position == m_outputs.size())
        return;
    std::unique_ptr<OutputLink> link = std::move(m_outputs[position]);
    m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(position));
    link.reset();
    outputRemoved(*this, port);
}

std::size_t Module::findInputLink(const ModuleInput& port) const
{
    return positionOfLink(m_inputs, port, m_type.findInputPosition(port.getName()), &InputLink::getModuleInput);
}

std::size_t Module::findOutputLink(const ModuleOutput& port) const
{
    return positionOfLink(m_outputs, port, m_type.findOutputPosition(port.getName()), &OutputLink::getModuleOutput);
}

} // namespace orv
