#pragma once

#include "codegen/bindingindex.h"
#include "codegen/bindings.h"
#include "model/inputlink.h"
#include "model/module.h"

#include <utility>
#include <vector>

namespace orv {

class ModuleInput;
class ModuleOutput;
class ModuleType;

/// The modules that `outputs` depend on, each once and after every module
/// feeding it, not looking past `boundInputs`: the order of walkGraph.
std::vector<const Module*> getWalkOrder(std::vector<const OutputLink*> outputs,
                                        const std::vector<const InputLink*>& boundInputs);

namespace detail {

// Composite types nest walks as deep as the types nest, so a walk's own frame
// is kept small: what it does per module runs in frames of its own.
#if defined(__GNUC__)
#define ORV_WALK_STEP __attribute__((noinline))
#else
#define ORV_WALK_STEP
#endif

template <typename Variable>
class WalkBindings {
public:
    WalkBindings(const InputBindingsOf<Variable>& inputBindings, const OutputBindingsOf<Variable>& outputBindings)
        : m_bound(inputBindings), m_known(outputBindings)
    {
    }

    /// Fills `moduleInputs`, emptied first: a walk refills the same vector
    /// for each module, so that it allocates only while the largest grows.
    ORV_WALK_STEP void bindInputs(const Module& module, InputBindingsOf<Variable>& moduleInputs) const
    {
        moduleInputs.clear();
        for (unsigned index = 0; index < module.getInputCount(); ++index) {
            const InputLink* input = module.getInput(index);
            const Variable* variable = m_bound.find(input);
            if (!variable && input->getOutputLink())
                variable = m_known.find(input->getOutputLink());
            if (variable)
                moduleInputs.emplace_back(*variable, input);
        }
    }

    template <typename DrawVariable>
    ORV_WALK_STEP void bindOutputs(const Module& module, DrawVariable& drawVariable,
                                   OutputBindingsOf<Variable>& moduleOutputs)
    {
        moduleOutputs.clear();
        for (unsigned index = 0; index < module.getOutputCount(); ++index) {
            const OutputLink* output = module.getOutput(index);
            const Variable* variable = m_known.find(output);
            moduleOutputs.emplace_back(variable ? *variable : m_known.append(drawVariable(), output), output);
        }
    }

private:
    const BindingIndex<InputLink, Variable> m_bound;
    BindingIndex<OutputLink, Variable> m_known;
};

template <typename Variable>
ORV_WALK_STEP std::vector<const Module*> getWalkOrder(const InputBindingsOf<Variable>& inputBindings,
                                                      const OutputBindingsOf<Variable>& outputBindings)
{
    std::vector<const OutputLink*> outputs;
    outputs.reserve(outputBindings.size());
    for (const auto& binding : outputBindings)
        outputs.push_back(binding.second);
    std::vector<const InputLink*> boundInputs;
    boundInputs.reserve(inputBindings.size());
    for (const auto& binding : inputBindings)
        boundInputs.push_back(binding.second);
    return getWalkOrder(std::move(outputs), boundInputs);
}

} // namespace detail

/// walkGraph over `order`, the modules that it would visit, in its order:
/// for a caller that sorted them already.
template <typename Variable, typename DrawVariable, typename Visit>
void walkGraphInOrder(const std::vector<const Module*>& order, const InputBindingsOf<Variable>& inputBindings,
                      const OutputBindingsOf<Variable>& outputBindings, DrawVariable&& drawVariable, Visit&& visit)
{
    detail::WalkBindings<Variable> bindings(inputBindings, outputBindings);
    InputBindingsOf<Variable> moduleInputs;
    OutputBindingsOf<Variable> moduleOutputs;
    for (const Module* module : order) {
        bindings.bindInputs(*module, moduleInputs);
        bindings.bindOutputs(*module, drawVariable, moduleOutputs);
        visit(*module, std::as_const(moduleInputs), std::as_const(moduleOutputs));
    }
}

/// The walk that every back end makes over a module graph: the modules that
/// the output links of `outputBindings` depend on, each once and after every
/// module feeding it, not looking past the input links of `inputBindings`.
/// For each module, in that order, `visit(module, inputs, outputs)` receives
/// the module's own bindings:
/// - per input link, by index: the caller's variable for it, else the variable
///   of the output link that it is linked to when that one is known; an input
///   with neither is left out and keeps its unlinked value;
/// - per output link, by index: the caller's variable for it, else a fresh one
///   from `drawVariable()`, drawn in module order and within a module in output
///   order, and known from then on.
/// Every output of a visited module gets a variable, used or not.
template <typename Variable, typename DrawVariable, typename Visit>
void walkGraph(const InputBindingsOf<Variable>& inputBindings, const OutputBindingsOf<Variable>& outputBindings,
               DrawVariable&& drawVariable, Visit&& visit)
{
    walkGraphInOrder(detail::getWalkOrder(inputBindings, outputBindings), inputBindings, outputBindings,
                     drawVariable, visit);
}

/// How a module of a composite type meets the graph of its type, in the type's
/// port order: each input port feeds the like-named input link of the internal
/// input module, and each output port carries the like-named output link of
/// the internal output module. Inlining binds a variable to each inner link
/// and walks the inner graph with those bindings.
class CompositeBoundary {
public:
    struct Input {
        const ModuleInput& port;
        const InputLink* inner;
    };
    struct Output {
        const ModuleOutput& port;
        const OutputLink* inner;
    };

    /// Precondition: `type` is composite. Valid while the type keeps its ports.
    explicit CompositeBoundary(const ModuleType& type);

    const std::vector<Input>& getInputs() const { return m_inputs; }
    const std::vector<Output>& getOutputs() const { return m_outputs; }

private:
    std::vector<Input> m_inputs;
    std::vector<Output> m_outputs;
};

} // namespace orv
