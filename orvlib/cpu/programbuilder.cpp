#include "cpu/programbuilder.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace orv::cpu {

Operand ProgramBuilder::addConstant(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto [entry, inserted] = m_constantsByBits.try_emplace(bits, static_cast<std::uint32_t>(m_constants.size()));
    if (inserted)
        m_constants.push_back(value);
    return {entry->second, true};
}

Operand ProgramBuilder::addOperation(OpCode code, std::initializer_list<Operand> arguments)
{
    assert(arguments.size() == getArity(code) && arguments.size() <= kMaxArguments);
    Operation operation{code, static_cast<std::uint8_t>(arguments.size()), {}, 0};
    bool allConstant = true;
    float values[kMaxArguments];
    std::size_t index = 0;
    for (const Operand& argument : arguments) {
        operation.arguments[index] = argument;
        allConstant = allConstant && argument.isConstant;
        if (argument.isConstant)
            values[index] = m_constants[argument.index];
        ++index;
    }
    if (allConstant)
        return addConstant(evaluateOperation(code, values));
    operation.result = kFirstResultSlot + static_cast<std::uint32_t>(m_operations.size());
    m_operations.push_back(operation);
    return {operation.result, false};
}

std::vector<Operation> ProgramBuilder::takeLiveOperations(Operand height)
{
    std::vector<bool> live(kFirstResultSlot + m_operations.size(), false);
    if (!height.isConstant)
        live[height.index] = true;
    std::vector<Operation> kept;
    for (auto it = m_operations.rbegin(); it != m_operations.rend(); ++it) {
        if (!live[it->result])
            continue;
        for (std::size_t a = 0; a < it->argumentCount; ++a) {
            if (!it->arguments[a].isConstant)
                live[it->arguments[a].index] = true;
        }
        kept.push_back(*it);
    }
    m_operations.clear();
    return {kept.rbegin(), kept.rend()};
}

Program ProgramBuilder::finish(Operand height)
{
    Program program;
    program.m_operations = takeLiveOperations(height);
    std::vector<Operation>& operations = program.m_operations;

    // The last operation that reads each slot; the height is read after all.
    const std::size_t slotCount = operations.empty() ? kFirstResultSlot : operations.back().result + 1;
    constexpr std::size_t kNever = SIZE_MAX;
    constexpr std::size_t kAfterAll = SIZE_MAX - 1;
    std::vector<std::size_t> lastRead(slotCount, kNever);
    for (std::size_t k = 0; k < operations.size(); ++k) {
        for (std::size_t a = 0; a < operations[k].argumentCount; ++a) {
            if (!operations[k].arguments[a].isConstant)
                lastRead[operations[k].arguments[a].index] = k;
        }
    }
    if (!height.isConstant)
        lastRead[height.index] = kAfterAll;

    // A result never takes the slot of one of its own arguments, so that the
    // block loops may assume that nothing they write is read.
    std::vector<std::uint32_t> physical(slotCount, 0);
    std::vector<std::uint32_t> freeSlots;
    std::uint32_t physicalCount = 0;
    const auto take = [&] {
        if (freeSlots.empty())
            return physicalCount++;
        const std::uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    };
    program.m_positionX = physical[0] = take();
    program.m_positionY = physical[1] = take();
    for (std::uint32_t slot = 0; slot < kFirstResultSlot; ++slot) {
        if (lastRead[slot] == kNever)
            freeSlots.push_back(physical[slot]);
    }
    for (std::size_t k = 0; k < operations.size(); ++k) {
        Operation& operation = operations[k];
        const std::uint32_t result = take();
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            Operand& argument = operation.arguments[a];
            if (argument.isConstant)
                continue;
            const std::uint32_t virtualSlot = argument.index;
            argument.index = physical[virtualSlot];
            // An argument read twice by its last reader is freed once.
            if (lastRead[virtualSlot] == k) {
                freeSlots.push_back(argument.index);
                lastRead[virtualSlot] = kNever;
            }
        }
        physical[operation.result] = result;
        operation.result = result;
    }
    if (!height.isConstant)
        height.index = physical[height.index];

    program.m_height = height;
    program.m_slotCount = physicalCount;
    program.m_constants = std::move(m_constants);
    m_constants.clear();
    m_constantsByBits.clear();
    return program;
}

} // namespace orv::cpu
