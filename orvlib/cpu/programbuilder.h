#pragma once

#include "cpu/program.h"

#include <cstddef>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace orv::cpu {

/// Collects the operations of a program in the order they must run, each value
/// in a slot of its own, folding every operation whose arguments are all
/// constants; `finish` then drops what the height does not need and lets
/// values share a slot once their last reader has run.
class ProgramBuilder {
public:
    /// A program fed by `inputCount` components (at least the position's 2):
    /// the operations read input k as getInput(k).
    explicit ProgramBuilder(std::uint32_t inputCount = 2) : m_inputCount(inputCount < 2 ? 2 : inputCount) {}

    Operand getPositionX() const { return {0, false}; }
    Operand getPositionY() const { return {1, false}; }
    Operand getInput(std::uint32_t index) const { return {index, false}; }
    /// Equal constants (bit for bit) share one entry.
    Operand addConstant(float value);
    /// Precondition: as many arguments as the code's arity.
    Operand addOperation(OpCode code, std::initializer_list<Operand> arguments);
    /// The same for an operation of several results (getResultCount), one
    /// operand each, in order; the ones past them unused.
    std::array<Operand, kMaxResults> addOperations(OpCode code, std::initializer_list<Operand> arguments);
    std::size_t getOperationCount() const { return m_operations.size(); }

    /// Leaves the builder empty.
    Program finish(Operand height) { return finish(std::vector<Operand>{height}); }
    /// The program that computes every one of `results`, the height first.
    Program finish(std::vector<Operand> results);

private:
    std::vector<Operation> takeLiveOperations(const std::vector<Operand>& results);

    std::vector<Operation> m_operations;
    std::vector<float> m_constants;
    std::unordered_map<std::uint32_t, std::uint32_t> m_constantsByBits;
    // The inputs take the first slots, the position's 0 and 1; the results
    // of the operations the slots after them, in order.
    std::uint32_t m_inputCount;
    std::uint32_t m_slotCount = m_inputCount;
};

} // namespace orv::cpu
