/*
 * Turns a graph of modules into one flat CPU program. GraphCompiler enters the components of the
 * outer inputs in a table of values, lets walkGraph call back for the modules it reaches, and at
 * the end reads the outputs' entries and passes them to ProgramBuilder::finish. A composite type
 * is expanded by a nested walk over the same table and builder, so a handle means the same value
 * at every depth. ValueKind decides whether a value is bare operands or operands with derivatives,
 * and one walk serves both. A module must be reached after those it reads from, because its inputs
 * are copied out of the table when it is compiled.
 */
#include "cpu/programcompiler.h"

#include "codegen/graphwalk.h"
#include "codegen/heightends.h"
#include "cpu/builtinderivatives.h"
#include "cpu/builtinimplementations.h"
#include "cpu/programbuilder.h"
#include "model/builtintype.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv::cpu {

namespace {

// The walk's variables are handles into the compiler's table of values: an
// output is given a handle when the walk reaches its module, and its value
// once the module is compiled.
using ValueId = std::size_t;

// Types may nest a thousand levels deep, and each level of nesting takes a
// walk, a module and a composite on the stack: whatever else a module needs
// stays out of those frames (an AddressSanitizer build would otherwise take
// over 10 KB per level).
#define ORV_OFF_THE_NESTING_PATH __attribute__((noinline))

std::string describe(const Module& module)
{
    return "module \"" + module.getName() + "\" of type \"" + module.getType().getName() + "\"";
}

// `reason` is appended straight after the module's description, so it has to begin with a space.
[[noreturn]] ORV_OFF_THE_NESTING_PATH void failOnPort(const std::string& port, const Module& module,
                                                      const char* reason)
{
    throw CompileError("Output \"" + port + "\" of " + describe(module) + reason);
}

// The input components of a program for `inputs`: the position's and every other's.
std::uint32_t countComponents(const std::vector<const InputLink*>& inputs)
{
    // A position of 2 components and a parameter of 3 give 5: the inputs take slots 0 to 4 and the
    // first operation's result goes to slot 5. The sum must cover the same inputs that compile
    // later numbers one by one.
    std::uint32_t count = 0;
    for (const InputLink* input : inputs)
        count += input->getModuleInput().getSignalType().getDimensionality();
    return count;
}

// What the compiler carries as a module port's value: the components' operands
// alone, or with their derivatives (Dual).
template <bool withDerivatives>
struct ValueKind;

template <>
struct ValueKind<false> {
    using Type = Value;

    // Holds nothing: it lets GraphCompiler construct m_kindBuilder from the program builder in the
    // same way for both kinds.
    struct Builder {
        explicit Builder(ProgramBuilder&) {}
    };

    static Operand constant(ProgramBuilder& builder, float value) { return builder.addConstant(value); }
    static Operand input(ProgramBuilder& builder, std::uint32_t component) { return builder.getInput(component); }
    static void build(Builder&, ProgramBuilder& builder, BuiltinType type, const std::vector<Value>& inputs,
                      std::vector<Value>& outputs)
    {
        getBuiltinImplementation(type).build(builder, inputs, outputs);
    }
    static void appendResults(ProgramBuilder&, const Value& value, std::vector<Operand>& results)
    {
        results.insert(results.end(), value.begin(), value.end());
    }
    // Nothing is differentiated here, so no input is reported and getHeldInputs stays empty.
    static std::vector<std::size_t> findHeldVarying(BuiltinType, const std::vector<Value>&) { return {}; }
};

// The derivative builder is constructed on the compiler's own ProgramBuilder, which is why `build`
// can leave its ProgramBuilder argument unused: values and derivatives end up in the same program.
template <>
struct ValueKind<true> {
    using Type = DualValue;
    using Builder = DerivativeBuilder;

    static DualOperand constant(ProgramBuilder& builder, float value)
    {
        return DerivativeBuilder::fixed(builder.addConstant(value));
    }
    // The position's components vary, by (1, 0) and (0, 1); the other inputs
    // are parameters, constant over the plane.
    static DualOperand input(ProgramBuilder& builder, std::uint32_t component)
    {
        const Operand value = builder.getInput(component);
        // Components 0 and 1 belong to the position because compile numbers the first input first,
        // and refuses a position of another dimension before it asks for any component.
        if (component > 1)
            return DerivativeBuilder::fixed(value);
        // Asking for 1 and 0 again for each component adds nothing to the program, since equal
        // constants share one entry.
        const Operand one = builder.addConstant(1.0f);
        const Operand zero = builder.addConstant(0.0f);
        return DerivativeBuilder::varying(value, component == 0 ? one : zero, component == 0 ? zero : one);
    }
    static void build(DerivativeBuilder& derivatives, ProgramBuilder&, BuiltinType type,
                      const std::vector<DualValue>& inputs, std::vector<DualValue>& outputs)
    {
        getBuiltinDerivative(type).build(derivatives, inputs, outputs);
    }
    // The inputs that vary with the position but whose derivatives the rule holds constant.
    static std::vector<std::size_t> findHeldVarying(BuiltinType type, const std::vector<DualValue>& inputs)
    {
        std::vector<std::size_t> held;
        const std::uint16_t mask = getBuiltinDerivative(type).heldInputs;
        // Bit k of the mask stands for input k, so the 16 bits cover inputs 0 to 15 and later ones
        // are not reported. With mask 0b0110, input 1 varying and input 2 constant, the result is
        // {1}.
        for (std::size_t k = 0; k < inputs.size() && k < 16; ++k) {
            // One varying component is enough for the whole input to count as varying.
            bool varies = false;
            for (const DualOperand& component : inputs[k])
                varies = varies || component.varies;
            if (varies && (mask >> k & 1u))
                held.push_back(k);
        }
        return held;
    }
    // Each component, then its derivatives by x and by y (0 where it does not vary).
    static void appendResults(ProgramBuilder& builder, const DualValue& value, std::vector<Operand>& results)
    {
        // Every component takes three results whether or not it varies, so component k starts at
        // result 3k. A height of one component gives height, dx, dy.
        for (const DualOperand& component : value) {
            results.push_back(component.value);
            const Operand zero = builder.addConstant(0.0f);
            results.push_back(component.varies ? component.dx : zero);
            results.push_back(component.varies ? component.dy : zero);
        }
    }
};

// One instance compiles one program: m_values, m_moduleInstances and m_heldInputs are not reset
// between calls to compile.
template <bool withDerivatives>
class GraphCompiler {
    using Kind = ValueKind<withDerivatives>;
    using Value = typename Kind::Type;

public:
    // `inputComponents` must be the sum of the dimensions of the inputs later given to compile, or
    // input slots and result slots would overlap.
    explicit GraphCompiler(std::uint32_t inputComponents) : m_builder(inputComponents), m_kindBuilder(m_builder) {}

    /// After compile: each module input that varies with the position but
    /// whose derivative the built-in's rule holds constant.
    const std::vector<std::string>& getHeldInputs() const { return m_heldInputs; }

    Program compile(const std::vector<const InputLink*>& inputs, const std::vector<const OutputLink*>& outputs)
    {
        // Neither list may be empty. The public functions that take lists check this first, so
        // that the caller gets a CompileError and not the std::out_of_range of at().
        const InputLink& position = *inputs.at(0);
        const OutputLink& height = *outputs.at(0);
        // Checked before any component is numbered: the third component of a wider position would
        // otherwise be taken for a parameter.
        const optional<HeightEndsProblem> ends = findHeightEndsProblem({&position, &height});
        if (ends == HeightEndsProblem::PositionComponents)
            throw CompileError("The position input \"" + position.getModuleInput().getName() +
                               "\" does not have dimension " + std::to_string(kPositionComponents));
        if (ends == HeightEndsProblem::HeightComponents)
            throw CompileError("The height output \"" + height.getModuleOutput().getName() +
                               "\" does not have dimension " + std::to_string(kHeightComponents));
        InputBindingsOf<ValueId> inputBindings;
        // Runs on across the inputs: the position takes 0 and 1, a following input of dimension 3
        // takes 2, 3 and 4.
        std::uint32_t component = 0;
        for (const InputLink* input : inputs) {
            Value value;
            for (unsigned k = 0; k < input->getModuleInput().getSignalType().getDimensionality(); ++k)
                value.push_back(Kind::input(m_builder, component++));
            inputBindings.emplace_back(addValue(std::move(value)), input);
        }
        // The outputs start as empty entries, which the walk fills through their handles; they are
        // read only after compileGraph returns.
        OutputBindingsOf<ValueId> outputBindings;
        for (const OutputLink* output : outputs)
            outputBindings.emplace_back(addValue({}), output);
        compileGraph(inputBindings, outputBindings, 0);
        std::vector<Operand> results;
        for (const auto& binding : outputBindings) {
            Kind::appendResults(m_builder, m_values[binding.first], results);
        }
        return m_builder.finish(std::move(results));
    }

private:
    ValueId addValue(Value value)
    {
        // A handle is an index because the vector may move its elements as it grows. Entries are
        // never removed, so a handle stays good for the whole compilation.
        m_values.push_back(std::move(value));
        return m_values.size() - 1;
    }

    void compileGraph(const InputBindingsOf<ValueId>& inputs, const OutputBindingsOf<ValueId>& outputs,
                      unsigned depth)
    {
        // The first callback gives the walk an empty entry for an output; the second compiles a
        // module and fills the entries of its outputs. For a composite, compileModule comes back
        // here through compileComposite.
        walkGraph(
            inputs, outputs, [this] { return addValue({}); },
            [this, depth](const Module& module, const InputBindingsOf<ValueId>& moduleInputs,
                          const OutputBindingsOf<ValueId>& moduleOutputs) {
                compileModule(module, moduleInputs, moduleOutputs, depth);
            });
    }

    ORV_OFF_THE_NESTING_PATH void compileModule(const Module& module, const InputBindingsOf<ValueId>& bindings,
                       const OutputBindingsOf<ValueId>& outputs, unsigned depth)
    {
        // Counts over all depths, a composite as well as the modules of each of its expansions.
        // Module 1048576 is still accepted, the next one is refused.
        if (++m_moduleInstances > kMaxModuleInstances)
            failOnSize();
        // Copies, not references into m_values: expanding a composite adds entries, which may move
        // the table while the inputs are still needed.
        const std::vector<Value> inputs = resolveInputs(module, bindings);
        std::vector<Value> results(module.getOutputCount());
        const ModuleType& type = module.getType();
        if (type.getKind() == ModuleType::Kind::Primitive) {
            compileBuiltin(module, inputs, results);
        } else if (type.isComposite()) {
            compileComposite(module, inputs, results, depth);
        } else {
            passThrough(module, inputs, results);
        }
        // The walk lists every output of the module, in output order.
        for (std::size_t index = 0; index < outputs.size(); ++index) {
            const ModuleOutput& port = outputs[index].second->getModuleOutput();
            // Also catches a result that was left empty. Without this check a reader of the value
            // could index a component that does not exist.
            if (results[index].size() != port.getSignalType().getDimensionality())
                failOnPort(port.getName(), module, " gets a value of another dimension");
            m_values[outputs[index].first] = std::move(results[index]);
        }
    }

    [[noreturn]] ORV_OFF_THE_NESTING_PATH static void failOnDepth()
    {
        throw CompileError(describeTooDeepNesting());
    }

    [[noreturn]] ORV_OFF_THE_NESTING_PATH static void failOnSize()
    {
        throw CompileError(describeTooManyModules());
    }

    // Each input: the bound value, else its unlinked value as constants.
    ORV_OFF_THE_NESTING_PATH std::vector<Value> resolveInputs(const Module& module, const InputBindingsOf<ValueId>& bindings)
    {
        std::vector<Value> inputs(module.getInputCount());
        // Bindings and inputs are stepped through together, so the bindings must follow input
        // order, though they may skip inputs. With bindings for inputs 0 and 2, input 1 does not
        // match the waiting binding and takes its unlinked value, then input 2 matches.
        auto binding = bindings.begin();
        for (unsigned index = 0; index < module.getInputCount(); ++index) {
            const InputLink* link = module.getInput(index);
            if (binding != bindings.end() && binding->second == link) {
                // Copied rather than moved, since other inputs may read the same value.
                inputs[index] = m_values[binding->first];
                ++binding;
                continue;
            }
            // Kept in a named variable so that the value outlives the loop over its components.
            const SignalValue unlinked = link->getUnlinkedValue();
            for (const float component : unlinked.getComponents())
                inputs[index].push_back(Kind::constant(m_builder, component));
        }
        return inputs;
    }

    ORV_OFF_THE_NESTING_PATH void compileBuiltin(const Module& module, const std::vector<Value>& inputs, std::vector<Value>& results)
    {
        const ModuleType& type = module.getType();
        const optional<BuiltinType> builtin = type.getBuiltin();
        if (!builtin)
            throw CompileError("No CPU implementation for " + describe(module));
        if (!matchesPorts(type, getBuiltinDefinition(*builtin)))
            throw CompileError("The ports of " + describe(module) + " are not those of the built-in type");
        // A module inside a composite adds an entry for each expansion, so the same text can occur
        // more than once.
        for (const std::size_t input : Kind::findHeldVarying(*builtin, inputs))
            m_heldInputs.push_back(describe(module) + ", input \"" + module.getInput(input)->getModuleInput().getName() + "\"");
        Kind::build(m_kindBuilder, m_builder, *builtin, inputs, results);
    }

    // The table's builds index the catalogue's ports: a built-in type whose
    // ports were changed since it was made is refused.
    static bool matchesPorts(const ModuleType& type, const BuiltinDefinition& definition)
    {
        // Compares position by position: two ports that swapped places are refused even if the set
        // of names is unchanged. The size test comes first and keeps expected[k] in range.
        const auto same = [](const auto& ports, const auto& expected) {
            if (ports.size() != expected.size())
                return false;
            for (std::size_t k = 0; k < ports.size(); ++k) {
                if (ports[k]->getName() != expected[k].name ||
                    ports[k]->getSignalType().getDimensionality() != expected[k].width)
                    return false;
            }
            return true;
        };
        return same(type.getInputs(), definition.inputs) && same(type.getOutputs(), definition.outputs);
    }

    // The graph of the type, one level deeper, its boundary bound to the
    // module's inputs and outputs.
    void compileComposite(const Module& module, const std::vector<Value>& inputs, std::vector<Value>& results,
                          unsigned depth)
    {
        // The outer graph has depth 0, so modules inside its composites are at depth 1. The test
        // comes before the nested walk, while there is still stack left to report the error.
        if (nestsTooDeep(depth + 1))
            failOnDepth();
        // The bindings live on the heap, so this frame, repeated at every level of nesting, holds
        // only a pointer to them. They must last until the results have been read below.
        const std::unique_ptr<InnerBindings> inner = bindBoundary(module, inputs);
        compileGraph(inner->inputs, inner->outputs, depth + 1);
        for (std::size_t k = 0; k < inner->outputs.size(); ++k)
            results[k] = m_values[inner->outputs[k].first];
    }

    struct InnerBindings {
        InputBindingsOf<ValueId> inputs;
        OutputBindingsOf<ValueId> outputs;
    };

    ORV_OFF_THE_NESTING_PATH std::unique_ptr<InnerBindings> bindBoundary(const Module& module,
                                                                         const std::vector<Value>& inputs)
    {
        const CompositeBoundary boundary(module.getType());
        auto inner = std::make_unique<InnerBindings>();
        // Input k of the boundary receives the module's input k. Unlinked inputs have already
        // become constants in resolveInputs, so the inner graph gets a value for each of them.
        for (std::size_t k = 0; k < boundary.getInputs().size(); ++k)
            inner->inputs.emplace_back(addValue(inputs[k]), boundary.getInputs()[k].inner);
        for (const CompositeBoundary::Output& output : boundary.getOutputs())
            inner->outputs.emplace_back(addValue({}), output.inner);
        return inner;
    }

    // The boundary modules of a composite: each output carries the input of
    // the same name, normally the input at the same position.
    ORV_OFF_THE_NESTING_PATH static void passThrough(const Module& module, const std::vector<Value>& inputs, std::vector<Value>& results)
    {
        // Stays empty while each output finds its input at its own position, and is filled once,
        // at the first that does not. With inputs b, a and outputs a, b, output 0 finds its source
        // at position 1 and takes inputs[1].
        std::unordered_map<const InputLink*, unsigned> positions;
        for (unsigned index = 0; index < module.getOutputCount(); ++index) {
            const ModuleOutput& port = module.getOutput(index)->getModuleOutput();
            const InputLink* source = module.getInput(port.getName());
            if (!source || source->getModuleInput().getSignalType() != port.getSignalType())
                failOnPort(port.getName(), module, " has no input of the same name and dimension to take its value from");
            if (module.getInput(index) == source) {
                results[index] = inputs[index];
                continue;
            }
            if (positions.empty()) {
                for (unsigned k = 0; k < module.getInputCount(); ++k)
                    positions.emplace(module.getInput(k), k);
            }
            results[index] = inputs[positions.at(source)];
        }
    }

    // Must be declared before m_kindBuilder, which is constructed from it: members are initialised
    // in order of declaration.
    ProgramBuilder m_builder;
    typename Kind::Builder m_kindBuilder;
    std::vector<Value> m_values;
    std::size_t m_moduleInstances = 0;
    std::vector<std::string> m_heldInputs;
};

} // namespace

std::string describeTooManyModules()
{
    return "The graph expands to more than " + std::to_string(kMaxModuleInstances) + " modules";
}

Program compileProgram(const InputLink& position, const OutputLink& height)
{
    // The 2 is the position's component count; compile refuses a position of any other dimension.
    return GraphCompiler<false>(2).compile({&position}, {&height});
}

Program compileGradientProgram(const InputLink& position, const OutputLink& height,
                               std::vector<std::string>* heldInputs)
{
    // Naming the vector type selects the overload that takes a list of inputs.
    return compileGradientProgram(std::vector<const InputLink*>{&position}, height, heldInputs);
}

Program compileGradientProgram(const std::vector<const InputLink*>& inputs, const OutputLink& height,
                               std::vector<std::string>* heldInputs)
{
    if (inputs.empty())
        throw CompileError("A program needs a position input and a height output");
    GraphCompiler<true> compiler(countComponents(inputs));
    Program program = compiler.compile(inputs, {&height});
    // Reached only when compile did not throw: on failure the caller's list keeps its contents, on
    // success they are replaced, not added to.
    if (heldInputs)
        *heldInputs = compiler.getHeldInputs();
    return program;
}

Program compileProgram(const std::vector<const InputLink*>& inputs, const std::vector<const OutputLink*>& outputs)
{
    if (inputs.empty() || outputs.empty())
        throw CompileError("A program needs a position input and a height output");
    return GraphCompiler<false>(countComponents(inputs)).compile(inputs, outputs);
}

} // namespace orv::cpu
