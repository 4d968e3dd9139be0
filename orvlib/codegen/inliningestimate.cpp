#include "codegen/inliningestimate.h"

#include "codegen/usedtypes.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace orv {

namespace {

using Size = std::uint64_t;

Size add(Size a, Size b) { return std::min(a + b, InliningEstimate::kUnbounded); }

// Generous bounds of the text around names: a drawn identifier is at most 27
// bytes, a literal at most "vec4(" and four 15-byte numbers, a built-in body at
// most 128 bytes; a name in a comment may grow fourfold by escaping.
constexpr Size kBlockFrame = 600;
constexpr Size kPerOutput = 80;
constexpr Size kPerInput = 138;
constexpr Size kPrimitiveBody = 128;
constexpr Size kCompositeFrame = 160;
constexpr Size kPerBoundaryPort = 80;
// A type's function around its graph: the comment line, the signature with a
// name of at most 29 bytes, each parameter of at most 36 bytes, and per output
// the assignment of the parameter.
constexpr Size kFunctionFrame = 120;
constexpr Size kPerParameter = 40;
constexpr Size kPerOutputParameter = 100;

// The block of a module of `type` but for the module's name; for a composite
// type, without its graph (but with room for the call of its function instead).
Size blockSizeOfType(const ModuleType& type)
{
    Size size = kBlockFrame + 12 * type.getName().size();
    for (const auto& input : type.getInputs())
        size += kPerInput + 3 * input->getName().size();
    for (const auto& output : type.getOutputs())
        size += kPerOutput + 2 * output->getName().size();
    if (!type.isComposite())
        return add(size, kPrimitiveBody);
    size += kCompositeFrame;
    for (const auto& input : type.getInputs())
        size += kPerBoundaryPort + input->getName().size();
    for (const auto& output : type.getOutputs())
        size += kPerBoundaryPort + 2 * output->getName().size();
    return size;
}

Size functionFrameSize(const ModuleType& type)
{
    return kFunctionFrame + 4 * type.getName().size() + kPerParameter * type.getInputs().size() +
           kPerOutputParameter * type.getOutputs().size();
}

/// The blocks' sizes of modules met one after another. Modules in a row
/// mostly share their type, and with it all of their block's size but the
/// name's part.
class BlockSizes {
public:
    Size of(const Module& module)
    {
        const ModuleType& type = module.getType();
        if (&type != m_lastType) {
            m_lastType = &type;
            m_typePart = blockSizeOfType(type);
        }
        return add(m_typePart, 12 * module.getName().size());
    }

private:
    const ModuleType* m_lastType = nullptr;
    Size m_typePart = 0;
};

Size sumOfBlocks(const std::vector<const Module*>& modules)
{
    BlockSizes blocks;
    Size total = 0;
    for (const Module* module : modules)
        total = add(total, blocks.of(*module));
    return total;
}

// Inlining writes a type's graph into every module of the type, so each type's
// cost is known before the types that use it: types come callee first.
class InlinedCosts {
public:
    explicit InlinedCosts(const std::vector<UsedType>& types)
    {
        for (const UsedType& used : types)
            m_bodies[used.type] = sum(used.modules);
    }

    InliningEstimate sum(const std::vector<const Module*>& modules) const
    {
        // One pass over the modules: a saturating sum of sizes comes out the
        // same in any order.
        BlockSizes blocks;
        InliningEstimate total;
        for (const Module* module : modules) {
            total.textSize = add(total.textSize, blocks.of(*module));
            total.expandedModules = add(total.expandedModules, 1);
            const ModuleType& type = module->getType();
            if (!type.isComposite())
                continue;
            const InliningEstimate& inner = m_bodies.at(&type);
            total.textSize = add(total.textSize, inner.textSize);
            total.expandedModules = add(total.expandedModules, inner.expandedModules);
            total.nestingDepth = std::max(total.nestingDepth, add(inner.nestingDepth, 1));
        }
        return total;
    }

private:
    std::unordered_map<const ModuleType*, InliningEstimate> m_bodies;
};

} // namespace

InliningEstimate InliningEstimate::of(const InputLink& input, const OutputLink& output, Emission emission)
{
    return of(Module::getDependenciesSorted({&output}, {&input}), emission);
}

InliningEstimate InliningEstimate::of(const std::vector<const Module*>& modules, Emission emission)
{
    const optional<std::vector<UsedType>> types = getUsedTypesCalleeFirst(modules);
    // A type that contains itself never stops inlining, and has no function
    // that could be defined before its calls.
    if (!types)
        return {kUnbounded, kUnbounded, kUnbounded};
    if (emission == Emission::Inline)
        return InlinedCosts(*types).sum(modules);
    Size total = sumOfBlocks(modules);
    for (const UsedType& used : *types)
        total = add(total, add(functionFrameSize(*used.type), sumOfBlocks(used.modules)));
    return {total, 0, 0};
}

} // namespace orv
