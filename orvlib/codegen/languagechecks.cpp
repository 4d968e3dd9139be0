/*
 * Decides whether a module type can be written as a shader and, if not, gives the message and the
 * type to blame. The checks run in a fixed order and stop at the first problem, so an empty result
 * means that all of them passed. Names come first, for the compiled type and then for the
 * composite types it uses; the module order and the size estimate are worked out only once the
 * names have passed. What counts as a usable name is asked of the function pointers in
 * `LanguageNames`, so nothing here depends on one language.
 */
#include "codegen/languagechecks.h"

#include "codegen/functionports.h"
#include "codegen/gradientchecks.h"
#include "codegen/heightends.h"
#include "codegen/inliningestimate.h"
#include "codegen/nestinglimit.h"
#include "diagnostics.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <unordered_set>
#include <utility>

namespace orv {

namespace {

// An output named like an input of its type is unusable too: both are
// declared in one block where a module of the type is inlined.
optional<std::string> findUnusablePortOf(const ModuleType& type, std::string_view prefix, const LanguageNames& names)
{
    for (const auto& input : type.getInputs()) {
        if (!names.isUsableName(input->getName(), prefix))
            return input->getName();
    }
    for (const auto& output : type.getOutputs()) {
        if (!names.isUsableName(output->getName(), prefix) || type.getInput(output->getName()) != nullptr)
            return output->getName();
    }
    return nullopt;
}

ShaderProblem describeUnusablePort(const std::string& port, const ModuleType& owner, const LanguageNames& names)
{
    // The problem keeps a pointer to `owner`, not a copy, so the type must outlive the problem.
    return ShaderProblem{composeText("Error: Port name \"", PrintableName{port}, "\" of module type \"",
                                     PrintableName{owner.getName()}, "\" cannot be used as ", names.nameInMessages,
                                     "\n"),
                         &owner};
}

// The composite types that `type` uses, directly or through others, each once;
// without recursion, as types may nest many thousands deep.
optional<ShaderProblem> findUnusablePortOfUsedTypes(const ModuleType& type, std::string_view prefix,
                                                    const LanguageNames& names)
{
    // `type` starts out as seen: `findFunctionProblem` has already checked its ports, and a type
    // that contains itself is not queued again, so the loop ends even on a cycle.
    std::unordered_set<const ModuleType*> seen{&type};
    std::vector<const ModuleType*> pending{&type};
    while (!pending.empty()) {
        const ModuleType* current = pending.back();
        pending.pop_back();
        const Graph* graph = current->getGraph();
        if (graph == nullptr)
            continue;
        for (unsigned index = 0; index < graph->getModuleCount(); ++index) {
            const ModuleType& used = graph->getModule(index)->getType();
            // Marking on first sight queues a type once however many modules use it: if A has two
            // modules of B, the second insertion fails and B is skipped.
            if (!used.isComposite() || !seen.insert(&used).second)
                continue;
            if (optional<std::string> port = findUnusablePortOf(used, prefix, names))
                return describeUnusablePort(*port, used, names);
            pending.push_back(&used);
        }
    }
    return nullopt;
}

} // namespace

optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming,
                                            const LanguageNames& names)
{
    const auto problem = [&type](std::string text) { return ShaderProblem{std::move(text), &type}; };
    if (const optional<HeightEndsProblem> ends = findHeightEndsProblem(getHeightEnds(type)))
        return problem(describeHeightEndsProblem(type, *ends));
    if (!naming.prefix.empty() && !names.isUsablePrefix(naming.prefix))
        return problem(composeText("Error: The prefix ", names.describeUnusablePrefix(naming.prefix), "\n"));
    // The type's name matters only when it serves as the function's name; with a function name
    // given, a type whose own name is unusable still passes.
    if (!naming.functionName.empty()) {
        if (!names.isUsableName(naming.functionName, naming.prefix))
            return problem(composeText("Error: Function name cannot be used as ", names.nameInMessages, ": ",
                                       PrintableName{naming.functionName}, "\n"));
    } else if (!names.isUsableName(type.getName(), naming.prefix)) {
        return problem(composeText("Error: Module type name cannot be used as ", names.nameInMessages, ": ",
                                   PrintableName{type.getName()}, "\n"));
    }
    if (optional<std::string> port = findUnusablePortOf(type, naming.prefix, names))
        return describeUnusablePort(*port, type, names);
    return nullopt;
}

optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming, const LanguageNames& names,
                                          optional<std::vector<const Module*>>& walkOrder)
{
    if (optional<ShaderProblem> problem = findFunctionProblem(type, naming, names))
        return problem;
    if (optional<ShaderProblem> problem = findUnusablePortOfUsedTypes(type, naming.prefix, names))
        return problem;
    if (naming.gradient) {
        if (optional<ShaderProblem> problem = findGradientProblem(type, fullSignature, naming.functionName,
                                                                  names.nameInMessages, names.isUsableMadeName))
            return problem;
    }
    // Set before the last two checks, so a refusal for nesting or size still leaves the order
    // filled in, while an earlier return leaves `walkOrder` as the caller passed it.
    walkOrder = sortPortDependencies(listFunctionPorts(type, fullSignature));
    const InliningEstimate estimate = InliningEstimate::of(*walkOrder, emission);
    const auto problem = [&type](std::string text) { return ShaderProblem{std::move(text), &type}; };
    // A cycle of types arrives here with every field of the estimate at `kUnbounded`, whichever
    // emission was asked for; otherwise Emission::Functions gives a depth of 0.
    if (nestsTooDeep(estimate.nestingDepth))
        return problem("Error: " + describeTooDeepNesting() + "\n");
    // The gradient function writes each module's derivatives beside its
    // text: under twice the height function again.
    const std::uint64_t textSize = naming.gradient ? 3 * estimate.textSize : estimate.textSize;
    // Tripling cannot wrap: the estimate saturates at 2^62, and three times that still fits in 64
    // bits. With a gradient, an estimate of 85 MiB counts as 255 and passes, while 86 MiB counts
    // as 258 and is refused.
    if (textSize > kMaxShaderBytes)
        return problem(composeText("Error: The shader would exceed ", kMaxShaderBytes >> 20, " MiB: ",
                                   emission == Emission::Inline ? "the module types inline too many modules"
                                                                : "the document has too many modules",
                                   "\n"));
    return nullopt;
}

} // namespace orv
