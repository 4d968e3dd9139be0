#include "model/module.h"

#include "model/graph.h"
#include "model/inputlink.h"
#include "model/longestchain.h"
#include "model/moduletype.h"
#include "model/modulewalk.h"
#include "model/outputlink.h"
#include "model/visitstates.h"

#include <utility>

namespace orv {
namespace {

/// The position of the slot that stands for `port`: normally `expected`, the
/// port's position in its type, but not while the type adds or removes a
/// port; the slot count when no slot stands for it.
template <class Slot, class Port>
std::size_t positionOfSlot(const std::vector<Slot>& slots, const Port& port, std::size_t expected)
{
    if (expected < slots.size() && slots[expected].getPortAddress() == &port)
        return expected;
    std::size_t position = 0;
    while (position < slots.size() && slots[position].getPortAddress() != &port)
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
    using State = VisitStates::State;
    // The modules sought are nearly always those of the outputs' graph.
    VisitStates states(outputs.empty() ? nullptr : &outputs.front()->getOwner());
    std::vector<M*> stack;
    std::vector<M*> result;
    for (O* output : outputs)
        stack.push_back(&output->getOwner());

    while (!stack.empty()) {
        M* module = stack.back();
        // Stays valid: the inputs below are only looked up, never marked.
        State& state = states.mark(module);
        if (state == State::Done) {
            stack.pop_back();
            continue;
        }
        // Back on top after its expansion: a module is pushed only while
        // unseen, so every source it pushed is done by now and the rest are
        // being expanded below it; its inputs need no second look.
        if (state == State::Expanded) {
            state = State::Done;
            result.push_back(module);
            stack.pop_back();
            continue;
        }
        state = State::Expanded;
        bool waits = false;
        for (unsigned i = 0; i < module->getInputCount(); ++i) {
            // Only a linked input matters, and a linked input has its link.
            OutputLink* linked = module->getInputSource(i);
            if (!linked || (!ignoredInputs.empty() && ignoredInputs.count(module->getInput(i))))
                continue;
            M* source = &linked->getOwner();
            if (states.get(source) != State::Unseen)
                continue;
            stack.push_back(source);
            waits = true;
        }
        if (!waits) {
            state = State::Done;
            result.push_back(module);
            stack.pop_back();
        }
    }
    return result;
}

} // namespace

Module::Module(const ModuleType& type, std::string name, std::string description)
    : m_type(type), m_name(std::move(name)),
      m_description(description.empty() ? nullptr : std::make_unique<std::string>(std::move(description)))
{
    // Nobody can listen to a module under construction, so the links are
    // not made for `inputAdded` and `outputAdded`.
    m_inputs.reserve(type.getInputs().size());
    for (const auto& port : type.getInputs())
        m_inputs.emplace_back(*port);
    m_outputs.reserve(type.getOutputs().size());
    for (const auto& port : type.getOutputs())
        m_outputs.emplace_back(*port);
    // The type tells its modules of its port changes; it is const to us only.
    const_cast<ModuleType&>(type).m_instances.append(*this);
}

Module::~Module()
{
    // Only links are read here: the type and its ports may be gone already.
    // Links never made have nothing linked and nobody listening.
    unlinkOutputs();
    unlinkInputs();
    destroying(*this);
    // Listed only while the type lives.
    if (m_typeHook.isListed())
        const_cast<ModuleType&>(m_type).m_instances.remove(*this);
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

const std::string& Module::getDescription() const
{
    static const std::string none;
    return m_description ? *m_description : none;
}

void Module::setDescription(std::string description)
{
    if (description.empty())
        m_description.reset();
    else if (m_description)
        *m_description = std::move(description);
    else
        m_description = std::make_unique<std::string>(std::move(description));
    descriptionChanged(*this, getDescription());
}

InputLink* Module::getInput(std::string_view name)
{
    const std::size_t expected = m_type.findInputPosition(name);
    if (expected == m_type.getInputs().size())
        return nullptr;
    const std::size_t position = positionOfSlot(m_inputs, *m_type.getInputs()[expected], expected);
    return position < m_inputs.size() ? &inputAt(position) : nullptr;
}

const InputLink* Module::getInput(std::string_view name) const
{
    return const_cast<Module*>(this)->getInput(name);
}

InputLink* Module::getInput(unsigned index)
{
    return index < m_inputs.size() ? &inputAt(index) : nullptr;
}

const InputLink* Module::getInput(unsigned index) const
{
    return index < m_inputs.size() ? &inputAt(index) : nullptr;
}

std::vector<InputLink*> Module::getInputs()
{
    std::vector<InputLink*> inputs;
    inputs.reserve(m_inputs.size());
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        inputs.push_back(&inputAt(i));
    return inputs;
}

std::vector<const InputLink*> Module::getInputs() const
{
    std::vector<const InputLink*> inputs;
    inputs.reserve(m_inputs.size());
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        inputs.push_back(&inputAt(i));
    return inputs;
}

OutputLink* Module::getOutput(std::string_view name)
{
    const std::size_t expected = m_type.findOutputPosition(name);
    if (expected == m_type.getOutputs().size())
        return nullptr;
    const std::size_t position = positionOfSlot(m_outputs, *m_type.getOutputs()[expected], expected);
    return position < m_outputs.size() ? &outputAt(position) : nullptr;
}

const OutputLink* Module::getOutput(std::string_view name) const
{
    return const_cast<Module*>(this)->getOutput(name);
}

OutputLink* Module::getOutput(unsigned index)
{
    return index < m_outputs.size() ? &outputAt(index) : nullptr;
}

const OutputLink* Module::getOutput(unsigned index) const
{
    return index < m_outputs.size() ? &outputAt(index) : nullptr;
}

std::vector<OutputLink*> Module::getOutputs()
{
    std::vector<OutputLink*> outputs;
    outputs.reserve(m_outputs.size());
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        outputs.push_back(&outputAt(i));
    return outputs;
}

std::vector<const OutputLink*> Module::getOutputs() const
{
    std::vector<const OutputLink*> outputs;
    outputs.reserve(m_outputs.size());
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        outputs.push_back(&outputAt(i));
    return outputs;
}

OutputLink* Module::getInputSource(unsigned index) const
{
    const InputLink* input = index < m_inputs.size() ? m_inputs[index].getIfMade() : nullptr;
    return input ? input->getOutputLink() : nullptr;
}

InputLink& Module::inputAt(std::size_t position) const
{
    return m_inputs[position].get(const_cast<Module&>(*this));
}

OutputLink& Module::outputAt(std::size_t position) const
{
    return m_outputs[position].get(const_cast<Module&>(*this));
}

void Module::disconnect()
{
    unlinkInputs();
    unlinkOutputs();
}

void Module::unlinkInputs()
{
    // By position: subscribers to the unlinking may change the list.
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        if (InputLink* input = m_inputs[i].getIfMade())
            input->unlink();
    }
}

void Module::unlinkOutputs()
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        if (OutputLink* output = m_outputs[i].getIfMade())
            output->unlinkAll();
    }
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
    m_inputs.emplace_back(port);
    if (!inputAdded.empty())
        inputAdded(*this, inputAt(m_inputs.size() - 1));
}

void Module::onOutputAdded(ModuleOutput& port)
{
    m_outputs.emplace_back(port);
    if (!outputAdded.empty())
        outputAdded(*this, outputAt(m_outputs.size() - 1));
}

void Module::onRemovingInput(ModuleInput& port)
{
    std::size_t position = findInputLink(port);
    if (position == m_inputs.size())
        return;
    if (InputLink* input = m_inputs[position].getIfMade()) {
        input->unlink();
        // Found again: subscribers to the unlinking may have changed the list.
        position = findInputLink(port);
        if (position == m_inputs.size())
            return;
    }
    // Taken out of the list before it is destroyed.
    InputSlot slot = std::move(m_inputs[position]);
    m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(position));
    slot.reset();
    inputRemoved(*this, port);
}

void Module::onRemovingOutput(ModuleOutput& port)
{
    std::size_t position = findOutputLink(port);
    if (position == m_outputs.size())
        return;
    if (OutputLink* output = m_outputs[position].getIfMade()) {
        output->unlinkAll();
        position = findOutputLink(port);
        if (position == m_outputs.size())
            return;
    }
    OutputSlot slot = std::move(m_outputs[position]);
    m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(position));
    slot.reset();
    outputRemoved(*this, port);
}

std::size_t Module::findInputLink(const ModuleInput& port) const
{
    return positionOfSlot(m_inputs, port, m_type.findInputPosition(port.getName()));
}

std::size_t Module::findOutputLink(const ModuleOutput& port) const
{
    return positionOfSlot(m_outputs, port, m_type.findOutputPosition(port.getName()));
}

} // namespace orv
