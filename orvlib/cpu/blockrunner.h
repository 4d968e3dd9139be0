#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cpu {

class PointProgram;
class Program;

/// The most points that one block holds.
constexpr std::size_t kBlockSize = 256;

/// Runs every operation of `program`, in order, over `count` points (1 to
/// kBlockSize), slot s of the block at scratch[s * pitch] (pitch >= count).
/// The caller has put the positions into the position slots; afterwards the
/// height slot holds the heights. Reads nothing but its arguments and writes
/// nothing but the scratch, so any number of threads may run blocks at once.
using BlockRunner = void (*)(const Program& program, float* scratch, std::size_t pitch, std::size_t count);

/// Runs every operation of `program` for one point, slot s at slots[s]: the
/// caller has put the position into the position slots; afterwards the
/// result slots hold the point's results, those of a block's point at the
/// same position bit for bit. Reads and writes as a BlockRunner does.
using PointRunner = void (*)(const PointProgram& program, float* slots);

/// A block runner, and the point runner beside it, built for one
/// instruction set. Every runner computes the same bits: none fuses a
/// multiply and an add but where the sum is exact.
struct BlockRunnerVariant {
    std::string instructionSet;
    BlockRunner runner;
    PointRunner pointRunner;
};

/// The variants that this processor can run, the fastest first, "baseline"
/// last.
const std::vector<BlockRunnerVariant>& getBlockRunners();

/// The variant of `instructionSet` ("baseline", "avx2", "avx512"); null when
/// this build or this processor has none.
const BlockRunnerVariant* findBlockRunner(std::string_view instructionSet);

/// The variant that evaluators start with: the one that the environment
/// variable ORV_CPU_LEVEL names, where this processor runs it, else the
/// fastest. Read once per process.
const BlockRunnerVariant& getDefaultBlockRunner();

} // namespace orv::cpu
