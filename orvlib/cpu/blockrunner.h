#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orv::cpu {

class Program;

/// The most points that one block holds.
constexpr std::size_t kBlockSize = 256;

/// Runs every operation of `program`, in order, over `count` points (1 to
/// kBlockSize), slot s of the block at scratch[s * pitch] (pitch >= count).
/// The caller has put the positions into the position slots; afterwards the
/// height slot holds the heights. Reads nothing but its arguments and writes
/// nothing but the scratch, so any number of threads may run blocks at once.
using BlockRunner = void (*)(const Program& program, float* scratch, std::size_t pitch, std::size_t count);

/// A block runner built for one instruction set. Every runner computes the
/// same bits: none fuses a multiply and an add.
struct BlockRunnerVariant {
    std::string instructionSet;
    BlockRunner runner;
};

/// The variants that this processor can run, the fastest first.
const std::vector<BlockRunnerVariant>& getBlockRunners();

} // namespace orv::cpu
