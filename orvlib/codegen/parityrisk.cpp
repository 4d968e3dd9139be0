#include "codegen/parityrisk.h"

#include "codegen/floatliteral.h"
#include "codegen/usedtypes.h"
#include "diagnostics.h"
#include "model/builtintype.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "model/signalvalue.h"
#include "optional.h"
#include "printablename.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace orv {

namespace {

// Longer chains of constant1 modules (or a cycle of them, which generation
// refuses anyway) count as unknown values.
constexpr int kLongestConstantChain = 64;

bool isBuiltin(const Module& module, BuiltinType builtin)
{
    return module.getType().getBuiltin() == builtin;
}

/// The value an input always has, and the constant1 module it comes from
/// (null when the input is unlinked).
struct KnownValue {
    float value = 0.0f;
    const Module* source = nullptr;
};

optional<KnownValue> findKnownValue(const Module& module, std::string_view inputName)
{
    const InputLink* input = module.getInput(inputName);
    if (input == nullptr || input->getModuleInput().getSignalType().getDimensionality() != 1)
        return nullopt;
    const Module* source = nullptr;
    for (int step = 0; step < kLongestConstantChain; ++step) {
        const OutputLink* link = input->getOutputLink();
        if (link == nullptr)
            return KnownValue{input->getUnlinkedValue()[0], source};
        source = &link->getOwner();
        if (!isBuiltin(*source, BuiltinType::Constant1))
            return nullopt;
        input = source->getInput(0u);
        if (input == nullptr)
            return nullopt;
    }
    return nullopt;
}

/// "is 0.5", or "gets 0.5 from module "c"".
std::string describe(const KnownValue& known)
{
    const FloatLiteral number(known.value);
    if (known.source == nullptr)
        return composeText("is ", number.getText());
    return composeText("gets ", number.getText(), " from module \"", PrintableName{known.source->getName()}, "\"");
}

class RiskList {
public:
    RiskList(const ModuleType& owner, std::vector<ParityRisk>& risks) : m_owner(owner), m_risks(risks) {}

    void add(const Module& module, std::string_view inputName, std::string text)
    {
        m_risks.push_back({&m_owner, &module, std::string(inputName), std::move(text)});
    }

    /// "Warning: Input "NAME" of module "M" is VALUE" and `rest`, a line.
    void addForInput(const Module& module, std::string_view inputName, const KnownValue& known,
                     std::string_view rest)
    {
        add(module, inputName,
            composeText("Warning: Input \"", PrintableName{inputName}, "\" of module \"",
                        PrintableName{module.getName()}, "\" ", describe(known), rest, "\n"));
    }

private:
    const ModuleType& m_owner;
    std::vector<ParityRisk>& m_risks;
};

// The noise's permutation hash multiplies and reduces the seed-shifted corner
// hashes modulo 289: with a fraction in them, every rounding step of the GPU
// that differs from IEEE float moves the result chaotically.
void checkSeed(const Module& module, RiskList& risks)
{
    const optional<KnownValue> seed = findKnownValue(module, "seed");
    if (seed && std::floor(seed->value) != seed->value)
        risks.addForInput(module, "seed", *seed,
                          ", not an integer: the GPU's noise may give other heights than the CPU's");
}

void checkMod(const Module& module, RiskList& risks)
{
    const optional<KnownValue> divisor = findKnownValue(module, "divisor");
    if (divisor && divisor->value == 0.0f)
        risks.addForInput(module, "divisor", *divisor, ": mod by 0 is undefined on the GPU");
}

/// The edge that the document sets: both edges are equal and their defaults
/// are not, so a linked edge or one away from its default is set.
std::string_view setEdge(const Module& module, const KnownValue& maxEdge)
{
    const InputLink* input = module.getInput("maxedge");
    const bool atDefault = maxEdge.source == nullptr && input->getModuleInput().getDefaultValue()[0] == maxEdge.value;
    return atDefault ? "minedge" : "maxedge";
}

void checkSmoothstep(const Module& module, RiskList& risks)
{
    const optional<KnownValue> minEdge = findKnownValue(module, "minedge");
    const optional<KnownValue> maxEdge = findKnownValue(module, "maxedge");
    if (!minEdge || !maxEdge || minEdge->value != maxEdge->value)
        return;
    risks.add(module, setEdge(module, *maxEdge),
              composeText("Warning: Inputs \"minedge\" and \"maxedge\" of module \"", PrintableName{module.getName()},
                          "\" are both ", FloatLiteral(maxEdge->value).getText(),
                          ": smoothstep with equal edges is undefined on the GPU\n"));
}

// From the second octave on, the multifractals weigh each octave by
// pow(pow(lacunarity, i), -h).
void checkPowers(const Module& module, RiskList& risks)
{
    const optional<KnownValue> octaves = findKnownValue(module, "octaves");
    if (octaves && !(octaves->value > 1.0f))
        return;
    const optional<KnownValue> lacunarity = findKnownValue(module, "lacunarity");
    if (!lacunarity)
        return;
    if (lacunarity->value < 0.0f) {
        risks.addForInput(module, "lacunarity", *lacunarity, ": pow of a negative base is undefined on the GPU");
        return;
    }
    const optional<KnownValue> h = findKnownValue(module, "h");
    if (lacunarity->value == 0.0f && h && h->value >= 0.0f)
        risks.addForInput(module, "lacunarity", *lacunarity,
                          composeText(" and \"h\" is ", FloatLiteral(h->value).getText(),
                                      ": pow of 0 by an exponent of 0 or less is undefined on the GPU"));
}

// The highest frequency of a fractal's octaves, lacunarity^(n - 1) for n
// octaves (never more than the CPU's 1024), when both are known constants.
optional<double> findTopFrequency(const Module& module)
{
    const optional<KnownValue> octaves = findKnownValue(module, "octaves");
    const optional<KnownValue> lacunarity = findKnownValue(module, "lacunarity");
    if (!octaves || !lacunarity || !(octaves->value > 1.0f))
        return nullopt;
    const double count = std::min(std::ceil(static_cast<double>(octaves->value)), 1024.0);
    return std::pow(std::fabs(static_cast<double>(lacunarity->value)), count - 1.0);
}

void checkFrequencyOverflow(const Module& module, RiskList& risks)
{
    const optional<double> top = findTopFrequency(module);
    if (top && *top > std::numeric_limits<float>::max())
        risks.addForInput(module, "lacunarity", *findKnownValue(module, "lacunarity"),
                          ": the octaves' frequency overflows, which is undefined on the GPU");
}

// The noise's hash and corner fractions come from the position's digits: far
// from the origin, a GPU that fuses a multiply and an add (or rounds a
// fraction otherwise) finds other corners than the CPU.
constexpr double kLargestMatchingPosition = 65536.0;

void checkPosition(const Module& module, RiskList& risks)
{
    const InputLink* input = module.getInput("pos");
    if (input == nullptr || input->getOutputLink() != nullptr)
        return;
    const SignalValue& value = input->getUnlinkedValue();
    double largest = 0.0;
    for (const float component : value.getComponents())
        largest = std::max(largest, std::fabs(static_cast<double>(component)));
    const optional<double> top = findTopFrequency(module);
    if (top && *top > 1.0)
        largest *= *top;
    if (!(largest > kLargestMatchingPosition))
        return;
    risks.add(module, "pos",
              composeText("Warning: Input \"pos\" of module \"", PrintableName{module.getName()}, "\" is ",
                          describeValue(value), ": the noise reaches positions beyond 65536, where the GPU may give "
                          "other heights than the CPU's\n"));
}

void checkModules(const ModuleType& owner, const std::vector<const Module*>& modules, std::vector<ParityRisk>& risks)
{
    RiskList list(owner, risks);
    for (const Module* module : modules) {
        const optional<BuiltinType> builtin = module->getType().getBuiltin();
        if (!builtin)
            continue;
        switch (*builtin) {
        case BuiltinType::Cellular2:
            checkSeed(*module, list);
            break;
        case BuiltinType::Noise2:
        case BuiltinType::Noise3:
            checkSeed(*module, list);
            checkPosition(*module, list);
            break;
        case BuiltinType::Fbm2:
        case BuiltinType::Billow2:
        case BuiltinType::Turbulence2:
        case BuiltinType::Warp2:
        case BuiltinType::ErodedFbm2:
            checkSeed(*module, list);
            checkFrequencyOverflow(*module, list);
            checkPosition(*module, list);
            break;
        case BuiltinType::RidgedMultifractal:
        case BuiltinType::HybridMultifractal:
            checkSeed(*module, list);
            checkPowers(*module, list);
            checkFrequencyOverflow(*module, list);
            checkPosition(*module, list);
            break;
        case BuiltinType::Mod:
            checkMod(*module, list);
            break;
        case BuiltinType::Smoothstep:
            checkSmoothstep(*module, list);
            break;
        default:
            break;
        }
    }
}

} // namespace

std::vector<ParityRisk> findParityRisks(const ModuleType& type)
{
    std::vector<ParityRisk> risks;
    const std::vector<const Module*> modules = getEmittedModules(type);
    checkModules(type, modules, risks);
    // A type that uses itself has no shader; its own graph is all there is.
    if (const optional<std::vector<UsedType>> used = getUsedTypesCalleeFirst(modules)) {
        for (const UsedType& usedType : *used)
            checkModules(*usedType.type, usedType.modules, risks);
    }
    return risks;
}

} // namespace orv
