#pragma once

#include "cpu/program.h"

#include <cstddef>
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
    Operand getPositionX() const { return {0, false}; }
    Operand getPositionY() const { return {1, false}; }
    /// Equal constants (bit for bit) share one entry.
    Operand addConstant(float value);
    /// Precondition: as many arguments as the code's arity.
    Operand addOperation(OpCode code, std::initializer_list<Operand> arguments);
    std::size_t getOperationCount() const { return m_operations.size(); }

    /// Leaves the builder empty.
    Program finish(Operand height);

private:
    std::vector<Operation> takeLiveOperations(Operand height);

    std::vector<Operation> m_operations;
    std::vector<float> m_constants;
    std::unordered_map<std::uint32_t, std::uint32_t> m_constantsByBits;
    // The position takes slots 0 and 1; operation k writes slot k + 2.
    static constexpr std::uint32_t kFirstResultSlot = 2;
};

} // namespace orv::cpu
