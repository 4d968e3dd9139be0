#include "glsl/shadervalidation.h"

#include "codegen/gradientchecks.h"
#include "codegen/inliningestimate.h"
#include "codegen/nestinglimit.h"
#include "glsl/functionsignature.h"
#include "glsl/glslgenerator.h"
#include "glsl/glslnames.h"
#include "glsl/shadergenerator.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "diagnostics.h"
#include "printablename.h"

#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv::glsl {

namespace {

// A port hides a global name of the same in the block where it is declared;
// `parts` are the library parts that the shader calls.
optional<std::string> findUnusablePortOf(const ModuleType& type, std::string_view prefix, LibraryParts parts)
{
    for (const auto& input : type.getInputs()) {
        if (!isUsableGlslName(input->getName(), prefix, parts))
            return input->getName();
    }
    // An output named like an input of its type is unusable too: both are
    // declared in one block where a module of the type is inlined.
    for (const auto& output : type.getOutputs()) {
        if (!isUsableGlslName(output->getName(), prefix, parts) || type.getInput(output->getName()) != nullptr)
            return output->getName();
    }
    return nullopt;
}

ShaderProblem describeUnusablePort(const std::string& port, const ModuleType& owner)
{
    return ShaderProblem{composeText("Error: Port name \"", PrintableName{port}, "\" of module type \"",
                                     PrintableName{owner.getName()}, "\" cannot be used as a GLSL name\n"),
                         &owner};
}

/// The first port name that cannot become a GLSL variable name: the ports of
/// `type`, then, depth first, of every composite type used by a module of a
/// type already checked (each type once). Built-in types have fixed names.
optional<ShaderProblem> findUnusablePortName(const ModuleType& type, std::string_view prefix, LibraryParts parts)
{
    const auto problem = describeUnusablePort;
    if (optional<std::string> port = findUnusablePortOf(type, prefix, parts))
        return problem(*port, type);
    // Depth first without recursion: types may nest many thousands deep.
    std::unordered_set<const ModuleType*> checked{&type};
    std::vector<std::pair<const ModuleType*, unsigned>> path{{&type, 0u}};
    while (!path.empty()) {
        auto& [current, nextModule] = path.back();
        const Graph* graph = current->getGraph();
        if (graph == nullptr || nextModule >= graph->getModuleCount()) {
            path.pop_back();
            continue;
        }
        const ModuleType& used = graph->getModule(nextModule++)->getType();
        if (!used.isComposite() || !checked.insert(&used).second)
            continue;
        if (optional<std::string> port = findUnusablePortOf(used, prefix, parts))
            return problem(*port, used);
        path.emplace_back(&used, 0u);
    }
    return nullopt;
}

/// The first port name of `type` and of the composite types it uses that is
/// the name of a function called by the body of a built-in that one of their
/// graphs uses: declared around that body, the port's variable would hide the
/// function. (The bodies of the first built-ins call only names that no
/// document may take; those of later ones call GLSL functions such as sin,
/// which documents written before them may use as port names.)
optional<ShaderProblem> findPortHidingACalledFunction(const ModuleType& type, bool gradient)
{
    std::vector<const ModuleType*> types{&type};
    std::unordered_set<const ModuleType*> seen{&type};
    std::vector<const ModuleType*> callers(kBuiltinTypeCount, nullptr);
    for (std::size_t next = 0; next < types.size(); ++next) {
        const Graph* graph = types[next]->getGraph();
        if (graph == nullptr)
            continue;
        for (unsigned index = 0; index < graph->getModuleCount(); ++index) {
            const ModuleType& used = graph->getModule(index)->getType();
            if (const optional<BuiltinType> builtin = used.getBuiltin())
                callers[builtinIndex(*builtin)] = &used;
            else if (used.isComposite() && seen.insert(&used).second)
                types.push_back(&used);
        }
    }
    std::unordered_map<std::string_view, const ModuleType*> called;
    for (std::size_t index = 0; index < kBuiltinTypeCount; ++index) {
        if (callers[index] == nullptr)
            continue;
        for (const std::string_view name : getCalledFunctions(static_cast<BuiltinType>(index)))
            called.emplace(name, callers[index]);
        if (!gradient)
            continue;
        for (const std::string_view name : getGradientCalledFunctions(static_cast<BuiltinType>(index)))
            called.emplace(name, callers[index]);
    }
    const auto hiding = [&called](const std::string& name) -> const ModuleType* {
        const auto found = called.find(name);
        return found == called.end() ? nullptr : found->second;
    };
    for (const ModuleType* owner : types) {
        std::vector<const std::string*> names;
        for (const auto& input : owner->getInputs())
            names.push_back(&input->getName());
        for (const auto& output : owner->getOutputs())
            names.push_back(&output->getName());
        for (const std::string* name : names) {
            if (const ModuleType* caller = hiding(*name))
                return ShaderProblem{composeText("Error: Port name \"", PrintableName{*name}, "\" of module type \"",
                                                 PrintableName{owner->getName()},
                                                 "\" hides the GLSL function that module type \"",
                                                 PrintableName{caller->getName()}, "\" calls\n"),
                                     owner};
        }
    }
    return nullopt;
}

// What the function of the signature computes, in the generator's order.
std::vector<const Module*> sortFunctionModules(const ModuleType& type, Signature signature)
{
    std::set<const InputLink*> inputs;
    std::vector<const OutputLink*> outputs;
    for (const FunctionParameter& parameter : listFunctionParameters(type, signature)) {
        if (parameter.input)
            inputs.insert(parameter.input);
        else
            outputs.push_back(parameter.output);
    }
    return Module::getDependenciesSorted(outputs, inputs);
}

} // namespace

std::string describeShaderTooLarge(Emission emission)
{
    return composeText("The shader would exceed ", kMaxShaderBytes >> 20, " MiB: ",
                       emission == Emission::Inline ? "the module types inline too many modules"
                                                    : "the document has too many modules");
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission)
{
    optional<std::vector<const Module*>> walkOrder;
    return findShaderProblem(type, emission, walkOrder);
}

std::string describeUnusablePrefix(const std::string& prefix)
{
    return composeText("\"", PrintableName{prefix},
                       "\" cannot start GLSL names (ASCII letters, digits and _, not a digit first, "
                       "no gl_ or GL_ in front, no __)");
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission,
                                          optional<std::vector<const Module*>>& walkOrder)
{
    return findShaderProblem(type, emission, Signature::Height, walkOrder, ShaderNaming());
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission,
                                          optional<std::vector<const Module*>>& walkOrder,
                                          const ShaderNaming& naming)
{
    return findShaderProblem(type, emission, Signature::Height, walkOrder, naming);
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, Signature signature,
                                          optional<std::vector<const Module*>>& walkOrder)
{
    return findShaderProblem(type, emission, signature, walkOrder, ShaderNaming());
}

namespace {

// The function's (or the type's) name and the type's own port names, none of
// them one of the names of `parts` either.
optional<ShaderProblem> findNameProblem(const ModuleType& type, const ShaderNaming& naming, LibraryParts parts)
{
    if (!naming.functionName.empty()) {
        if (!isUsableGlslName(naming.functionName, naming.prefix, parts))
            return ShaderProblem{composeText("Error: Function name cannot be used as a GLSL name: ",
                                             PrintableName{naming.functionName}, "\n"),
                                 &type};
    } else if (!isUsableGlslName(type.getName(), naming.prefix, parts)) {
        return ShaderProblem{composeText("Error: Module type name cannot be used as a GLSL name: ",
                                         PrintableName{type.getName()}, "\n"),
                             &type};
    }
    if (optional<std::string> port = findUnusablePortOf(type, naming.prefix, parts))
        return describeUnusablePort(*port, type);
    return nullopt;
}

// What the gradient function adds (orv::findGradientProblem), under GLSL's
// identifier rules.
optional<ShaderProblem> findGradientProblem(const ModuleType& type, Signature signature, const ShaderNaming& naming)
{
    const optional<orv::ShaderProblem> problem =
        orv::findGradientProblem(type, signature == Signature::Full, naming.functionName, "a GLSL name",
                                 [](std::string_view name) { return isGlslIdentifier(name); });
    if (!problem)
        return nullopt;
    return ShaderProblem{problem->text, problem->type};
}

} // namespace

optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming)
{
    const auto problem = [&type](std::string text) { return ShaderProblem{std::move(text), &type}; };
    // The function's parameters are "in vec2" and "out float".
    if (const optional<HeightEndsProblem> ends = findHeightEndsProblem(getHeightEnds(type)))
        return problem(describeHeightEndsProblem(type, *ends));
    if (!naming.prefix.empty() && !isUsableNamePrefix(naming.prefix))
        return problem(composeText("Error: The prefix ", describeUnusablePrefix(naming.prefix), "\n"));
    return findNameProblem(type, naming, LibraryParts());
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, Signature signature,
                                          optional<std::vector<const Module*>>& walkOrder,
                                          const ShaderNaming& naming)
{
    if (optional<ShaderProblem> problem = findFunctionProblem(type, naming))
        return problem;
    const auto problem = [&type](std::string text) { return ShaderProblem{std::move(text), &type}; };
    if (optional<ShaderProblem> unusable = findUnusablePortName(type, naming.prefix, LibraryParts()))
        return unusable;
    if (optional<ShaderProblem> hiding = findPortHidingACalledFunction(type, naming.gradient))
        return hiding;
    if (naming.gradient) {
        if (optional<ShaderProblem> gradientProblem = findGradientProblem(type, signature, naming))
            return gradientProblem;
    }
    // Without inlining, nothing nests: the depth is 0.
    walkOrder = sortFunctionModules(type, signature);
    // The library parts that only some shaders have take their names only
    // from the document that calls them.
    LibraryParts parts = findCalledLibraryParts(*walkOrder);
    if (naming.gradient)
        parts.add(findCalledGradientParts(*walkOrder));
    if (!parts.empty()) {
        if (optional<ShaderProblem> clash = findNameProblem(type, naming, parts))
            return clash;
        if (optional<ShaderProblem> clash = findUnusablePortName(type, naming.prefix, parts))
            return clash;
    }
    const InliningEstimate estimate = InliningEstimate::of(*walkOrder, emission);
    if (nestsTooDeep(estimate.nestingDepth))
        return problem("Error: " + describeTooDeepNesting() + "\n");
    // The gradient function writes each module's derivatives beside its
    // text: under twice the height function again.
    const std::uint64_t textSize = naming.gradient ? 3 * estimate.textSize : estimate.textSize;
    if (textSize > kMaxShaderBytes)
        return problem("Error: " + describeShaderTooLarge(emission) + "\n");
    return nullopt;
}

} // namespace orv::glsl
