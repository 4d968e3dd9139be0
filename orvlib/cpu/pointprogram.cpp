#include "cpu/pointprogram.h"

#include "cpu/glslmath.h"
#include "cpu/noise.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv::cpu {

bool findLaneKind(OpCode code, LaneKind& kind)
{
    switch (code) {
    case OpCode::Noise:
    case OpCode::Fbm:
    case OpCode::Billow:
    case OpCode::Turbulence:
    case OpCode::WarpX:
    case OpCode::WarpY:
    case OpCode::RidgedMultifractal:
    case OpCode::HybridMultifractal:
        kind = LaneKind::Value;
        return true;
    case OpCode::NoiseGradient:
    case OpCode::FbmGradient:
    case OpCode::BillowGradient:
    case OpCode::TurbulenceGradient:
    case OpCode::RidgedMultifractalGradient:
    case OpCode::HybridMultifractalGradient:
        kind = LaneKind::Gradient;
        return true;
    case OpCode::Eroded:
        kind = LaneKind::Slope;
        return true;
    case OpCode::ErodedGradient:
        kind = LaneKind::Hessian;
        return true;
    default:
        return false;
    }
}

namespace {

bool isMultifractal(OpCode code)
{
    return code == OpCode::RidgedMultifractal || code == OpCode::HybridMultifractal ||
           code == OpCode::RidgedMultifractalGradient || code == OpCode::HybridMultifractalGradient;
}

// Whether an operation's first octave takes the position itself, not its
// product with 1.
bool takesFirstOctaveUnscaled(OpCode code)
{
    return code == OpCode::Noise || code == OpCode::NoiseGradient || isMultifractal(code);
}

// The octaves that an operation's loop runs: as its loop counts them, the
// multifractals' first octave before the loop.
std::uint32_t countOctaves(OpCode code, float octaves)
{
    const bool multifractal = isMultifractal(code);
    std::uint32_t count = multifractal ? 1 : 0;
    for (int i = multifractal ? 1 : 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i)
        ++count;
    return count;
}

} // namespace

PointProgram::PointProgram(std::shared_ptr<const Program> program) : m_program(std::move(program))
{
    renameSlots();
    groupLanes();
}

void PointProgram::renameSlots()
{
    const Program& program = *m_program;
    // Where each of the program's slots holds its value now: at first the
    // slot itself, then the fresh slot of the last result written there.
    std::vector<std::uint32_t> current(program.getSlotCount());
    for (std::uint32_t slot = 0; slot < current.size(); ++slot)
        current[slot] = slot;
    std::uint32_t next = static_cast<std::uint32_t>(program.getSlotCount());
    m_operations = program.getOperations();
    for (Operation& operation : m_operations) {
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            if (!operation.arguments[a].isConstant)
                operation.arguments[a].index = current[operation.arguments[a].index];
        }
        for (std::size_t r = 0; r < operation.resultCount; ++r) {
            current[operation.getResult(r)] = next;
            operation.setResult(r, next++);
        }
    }
    m_slotCount = next;
    m_results = program.getResults();
    for (Operand& result : m_results) {
        if (!result.isConstant)
            result.index = current[result.index];
    }
}

void PointProgram::groupLanes()
{
    const std::vector<Operation>& operations = m_operations;
    const std::vector<float>& constants = getConstants();
    // The open group may take a later operation into it, whose lanes then run
    // before the operations in between: the same, every result having a slot
    // of its own, where it reads nothing that the group or those write.
    LaneGroup* open = nullptr;
    std::vector<bool> written(m_slotCount, false);
    for (std::uint32_t index = 0; index < operations.size(); ++index) {
        const Operation& operation = operations[index];
        LaneKind kind = LaneKind::Value;
        bool laned = findLaneKind(operation.code, kind);
        const bool plainNoise = operation.code == OpCode::Noise || operation.code == OpCode::NoiseGradient;
        // The loops' count, lacunarity and gain or h must be the program's.
        for (std::size_t a = 2; laned && !plainNoise && a < 5; ++a)
            laned = operation.arguments[a].isConstant;
        const std::uint32_t octaves =
            !laned ? 0 : plainNoise ? 1 : countOctaves(operation.code, constants[operation.arguments[2].index]);
        if (octaves > kMaxGroupLanes)
            laned = false;
        bool independent = true;
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            const Operand& argument = operation.arguments[a];
            independent = independent && (argument.isConstant || !written[argument.index]);
        }
        if (!laned) {
            m_steps.push_back({false, index, 0});
        } else {
            if (open && (open->kind != kind || !independent || open->lanes + octaves > kMaxGroupLanes ||
                         open->operations.size() == kMaxGroupOperations))
                open = nullptr;
            if (!open) {
                m_steps.push_back({true, 0, static_cast<std::uint32_t>(m_groups.size())});
                m_groups.emplace_back();
                open = &m_groups.back();
                open->kind = kind;
                std::fill(written.begin(), written.end(), false);
            }
        }
        // What the open group and the operations since it write.
        for (std::size_t r = 0; open && r < operation.resultCount; ++r)
            written[operation.getResult(r)] = true;
        if (!laned)
            continue;

        LaneOperation lanes;
        lanes.operation = index;
        lanes.octaves = octaves;
        lanes.firstLane = open->lanes;
        lanes.firstOctave = static_cast<std::uint32_t>(m_frequencies.size());
        open->lanes += octaves;
        open->operations.push_back(lanes);
        // The values that the loops carry from octave to octave and compute
        // once per block: the frequency starts at 1 (the multifractals' at
        // the lacunarity, from their second octave on), the amplitude at 1,
        // and the multifractals' exponent is pow(pow(lacunarity, i), -h).
        const float lacunarity = plainNoise ? 1.0f : constants[operation.arguments[3].index];
        const float gainOrH = plainNoise ? 0.0f : constants[operation.arguments[4].index];
        const bool multifractal = isMultifractal(operation.code);
        float frequency = multifractal ? lacunarity : 1.0f;
        float amplitude = 1.0f;
        for (std::uint32_t k = 0; k < octaves; ++k) {
            if (multifractal && k == 0) {
                m_frequencies.push_back(1.0f);
                m_amplitudes.push_back(1.0f);
                m_exponents.push_back(1.0f);
                continue;
            }
            m_frequencies.push_back(frequency);
            m_amplitudes.push_back(amplitude);
            m_exponents.push_back(
                multifractal ? glsl::pow(glsl::pow(lacunarity, static_cast<float>(k)), -gainOrH) : 1.0f);
            frequency *= lacunarity;
            amplitude *= gainOrH;
        }
    }
    for (LaneGroup& group : m_groups)
        shareGroupPositions(group);
}

void PointProgram::shareGroupPositions(LaneGroup& group) const
{
    const Operation& first = m_operations[group.operations.front().operation];
    for (const LaneOperation& lanes : group.operations) {
        const Operation& operation = m_operations[lanes.operation];
        if (!(operation.arguments[0] == first.arguments[0]) || !(operation.arguments[1] == first.arguments[1]) ||
            !operation.arguments[operation.argumentCount - 1].isConstant || operation.code == OpCode::WarpY)
            return;
    }
    group.sharesPosition = true;
    group.x = first.arguments[0];
    group.y = first.arguments[1];
    group.laneFrequencies.assign(kMaxGroupLanes, 0.0f);
    group.laneUnscaled.assign(kMaxGroupLanes, 0.0f);
    group.laneSeeds.assign(kMaxGroupLanes, 0.0f);
    for (const LaneOperation& lanes : group.operations) {
        const Operation& operation = m_operations[lanes.operation];
        const float seed = getConstants()[operation.arguments[operation.argumentCount - 1].index];
        for (std::uint32_t k = 0; k < lanes.octaves; ++k) {
            group.laneFrequencies[lanes.firstLane + k] = m_frequencies[lanes.firstOctave + k];
            group.laneSeeds[lanes.firstLane + k] = seed;
        }
        if (lanes.octaves > 0 && takesFirstOctaveUnscaled(operation.code))
            group.laneUnscaled[lanes.firstLane] = 1.0f;
    }
    group.integerSeeds = true;
    for (std::uint32_t j = 0; j < group.lanes; ++j) {
        const float seed = group.laneSeeds[j];
        group.integerSeeds = group.integerSeeds && glsl::floor(seed) == seed &&
                             std::fabs(seed) <= detail::kIntegerHashSeedLimit;
        // A NaN, once there, stays: no coordinate times it passes the guard.
        const float factor = group.laneUnscaled[j] != 0.0f ? 1.0f : std::fabs(group.laneFrequencies[j]);
        if (!(factor <= group.largestFrequency) && !std::isnan(group.largestFrequency))
            group.largestFrequency = factor;
    }
}

} // namespace orv::cpu
