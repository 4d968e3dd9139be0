#pragma once

#include "cpu/program.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv::cpu {

/// What one noise lane of a point computes: snoise, snoiseSlope (for
/// erodedfbm2d's height), snoiseGradient with its portable noise, or
/// snoiseHessian, at a position and seed of its own.
enum class LaneKind : std::uint8_t { Value, Slope, Gradient, Hessian };

/// An operation whose noise calls run side by side as lanes of a vector: a
/// fractal's octaves (whose octave count, lacunarity and gain or h are
/// constants of the program), a plain noise, a warp's fbm.
struct LaneOperation {
    /// Its index among the point program's operations.
    std::uint32_t operation = 0;
    /// The octaves that its loop runs (1 for a plain noise): lanes
    /// firstLane ... firstLane + octaves - 1 of its group.
    std::uint32_t octaves = 0;
    std::uint32_t firstLane = 0;
    /// Where its octaves' frequencies, amplitudes and exponents start in
    /// PointProgram's tables: octave k's at [firstOctave + k].
    std::uint32_t firstOctave = 0;
};

/// Operations of the program, none reading what another of them writes nor
/// what the operations between them write: their lanes are computed
/// together, then each operation combines its own in the order of its loop.
struct LaneGroup {
    LaneKind kind = LaneKind::Value;
    std::uint32_t lanes = 0;
    std::vector<LaneOperation> operations;
    /// Whether every operation takes the same position operands (x, y) and a
    /// constant seed, as the fractals of one position do: the lane loop then
    /// computes each lane's position from the point's itself, by these
    /// tables of kMaxGroupLanes lanes (0 past the group's): the lane's
    /// frequency, whether it takes the position unscaled (1) or times its
    /// frequency (0), and its seed. Otherwise the lanes' positions and seeds
    /// are put in memory one by one, and the vector loads that read them wait
    /// until those stores are done.
    bool sharesPosition = false;
    Operand x;
    Operand y;
    std::vector<float> laneFrequencies;
    std::vector<float> laneUnscaled;
    std::vector<float> laneSeeds;
    /// With a shared position, the largest magnitude of a lane's factor (1
    /// for an unscaled lane; NaN where a frequency is NaN), and whether every
    /// lane's seed is an integer within kIntegerHashSeedLimit: the guards of
    /// the noise's fused integer hashes, as the block loops check them.
    float largestFrequency = 0.0f;
    bool integerSeeds = false;
};

/// A step of a point's run: one operation of the program through its scalar
/// function, or a lane group.
struct PointStep {
    bool isGroup = false;
    std::uint32_t operation = 0;
    std::uint32_t group = 0;
};

/// The most lanes of a group: a fractal of more octaves runs through its
/// scalar function. And the most operations of a group.
constexpr std::uint32_t kMaxGroupLanes = 64;
constexpr std::uint32_t kMaxGroupOperations = 16;

/// A program prepared for one point at a time: the fractals' per-octave
/// constants (frequency, amplitude, the multifractals' exponent), which the
/// block loops compute once per block, computed once for the program, and
/// the operations whose noises can share a vector grouped. Its operations are
/// the program's with a slot of its own for every result (a point's slots
/// are single floats, so sharing them saves nothing), so that an operation
/// may run before others that it does not depend on; the inputs keep their
/// slots. Built once per evaluator; immutable afterwards.
class PointProgram {
public:
    explicit PointProgram(std::shared_ptr<const Program> program);

    const std::vector<Operation>& getOperations() const { return m_operations; }
    const std::vector<float>& getConstants() const { return m_program->getConstants(); }
    std::size_t getSlotCount() const { return m_slotCount; }
    std::uint32_t getPositionXSlot() const { return m_program->getPositionXSlot(); }
    std::uint32_t getPositionYSlot() const { return m_program->getPositionYSlot(); }
    /// The program's results in this program's slots, the height first.
    const std::vector<Operand>& getResults() const { return m_results; }
    const std::vector<PointStep>& getSteps() const { return m_steps; }
    const std::vector<LaneGroup>& getGroups() const { return m_groups; }
    const float* getFrequencies() const { return m_frequencies.data(); }
    const float* getAmplitudes() const { return m_amplitudes.data(); }
    const float* getExponents() const { return m_exponents.data(); }

private:
    void renameSlots();
    void groupLanes();
    void shareGroupPositions(LaneGroup& group) const;

    std::shared_ptr<const Program> m_program;
    std::vector<Operation> m_operations;
    std::size_t m_slotCount = 0;
    std::vector<Operand> m_results;
    std::vector<PointStep> m_steps;
    std::vector<LaneGroup> m_groups;
    std::vector<float> m_frequencies;
    std::vector<float> m_amplitudes;
    std::vector<float> m_exponents;
};

/// The kind of lanes that `code` runs its noises in, for an operation of a
/// lane group; false for one that runs through its scalar function alone.
bool findLaneKind(OpCode code, LaneKind& kind);

} // namespace orv::cpu
