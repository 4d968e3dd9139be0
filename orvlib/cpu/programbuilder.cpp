/*
 * Records operations as they are requested, each result in a fresh virtual slot, and then turns
 * them into a compact Program. An operation whose arguments are all constants is evaluated at once
 * and leaves only constants behind. Finishing drops the operations that no result depends on, then
 * maps the virtual slots onto as few reused physical ones as its free list allows. Operands refer
 * to the builder's current tables, so they must not be used after finish, which empties those
 * tables for the next program.
 */
#include "cpu/programbuilder.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace orv::cpu {

Operand ProgramBuilder::addConstant(float value)
{
    // Keyed by bits because float equality would merge 0.0 with -0.0 and would never find a NaN
    // again.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto [entry, inserted] = m_constantsByBits.try_emplace(bits, static_cast<std::uint32_t>(m_constants.size()));
    if (inserted)
        m_constants.push_back(value);
    return {entry->second, true};
}

Operand ProgramBuilder::addOperation(OpCode code, std::initializer_list<Operand> arguments)
{
    // A caller of this form sees only the first result, so operations with several must go through
    // addOperations.
    assert(getResultCount(code) == 1);
    return addOperations(code, arguments)[0];
}

std::array<Operand, kMaxResults> ProgramBuilder::addOperations(OpCode code, std::initializer_list<Operand> arguments)
{
    assert(arguments.size() == getArity(code) && arguments.size() <= kMaxArguments);
    const unsigned resultCount = getResultCount(code);
    Operation operation{code, static_cast<std::uint8_t>(arguments.size()), {}, 0};
    operation.resultCount = static_cast<std::uint8_t>(resultCount);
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
    std::array<Operand, kMaxResults> results{};
    // Folding yields constants, so a chain of constant operations collapses step by step as it is
    // built.
    if (allConstant) {
        float folded[kMaxResults];
        if (resultCount == 1)
            folded[0] = evaluateOperation(code, values);
        else
            evaluateOperation(code, values, folded);
        for (unsigned k = 0; k < resultCount; ++k)
            results[k] = addConstant(folded[k]);
        return results;
    }
    for (unsigned k = 0; k < resultCount; ++k) {
        // Each virtual slot is written by one operation only, which is what lets finish describe
        // its lifetime by a single last read.
        operation.setResult(k, m_slotCount);
        results[k] = {m_slotCount++, false};
    }
    m_operations.push_back(operation);
    return results;
}

std::vector<Operation> ProgramBuilder::takeLiveOperations(const std::vector<Operand>& results)
{
    std::vector<bool> live(m_slotCount, false);
    for (const Operand& result : results) {
        if (!result.isConstant)
            live[result.index] = true;
    }
    std::vector<Operation> kept;
    // Arguments exist before their readers, so one backward walk meets every reader of a slot
    // before the operation that writes it.
    for (auto it = m_operations.rbegin(); it != m_operations.rend(); ++it) {
        bool anyLive = false;
        for (std::size_t r = 0; r < it->resultCount; ++r)
            anyLive = anyLive || live[it->getResult(r)];
        if (!anyLive)
            continue;
        for (std::size_t a = 0; a < it->argumentCount; ++a) {
            if (!it->arguments[a].isConstant)
                live[it->arguments[a].index] = true;
        }
        // An operation with several results is kept whole when just one of them is live.
        kept.push_back(*it);
    }
    m_operations.clear();
    return {kept.rbegin(), kept.rend()};
}

Program ProgramBuilder::finish(std::vector<Operand> results)
{
    Program program;
    program.m_operations = takeLiveOperations(results);
    std::vector<Operation>& operations = program.m_operations;

    // The last operation that reads each slot; the results are read after all.
    const std::size_t slotCount = m_slotCount;
    // Both markers lie above any real operation index, so neither can match k in the loop below.
    constexpr std::size_t kNever = SIZE_MAX;
    constexpr std::size_t kAfterAll = SIZE_MAX - 1;
    std::vector<std::size_t> lastRead(slotCount, kNever);
    for (std::size_t k = 0; k < operations.size(); ++k) {
        for (std::size_t a = 0; a < operations[k].argumentCount; ++a) {
            if (!operations[k].arguments[a].isConstant)
                lastRead[operations[k].arguments[a].index] = k;
        }
    }
    for (const Operand& result : results) {
        if (!result.isConstant)
            lastRead[result.index] = kAfterAll;
    }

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
    program.m_inputs.resize(m_inputCount);
    for (std::uint32_t slot = 0; slot < m_inputCount; ++slot)
        program.m_inputs[slot] = physical[slot] = take();
    // Freed only after all inputs have their slots, so that even unread inputs get distinct ones
    // for the caller to fill.
    for (std::uint32_t slot = 0; slot < m_inputCount; ++slot) {
        if (lastRead[slot] == kNever)
            freeSlots.push_back(physical[slot]);
    }
    for (std::size_t k = 0; k < operations.size(); ++k) {
        Operation& operation = operations[k];
        std::uint32_t taken[kMaxResults];
        // Taken before the arguments are freed, which keeps results and arguments apart. With
        // inputs x and y in 0 and 1, s = x + y takes 2 and frees 0 and 1; s * s then takes 1, so
        // four virtual slots fit in three.
        for (std::size_t r = 0; r < operation.resultCount; ++r)
            taken[r] = take();
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            Operand& argument = operation.arguments[a];
            if (argument.isConstant)
                continue;
            const std::uint32_t virtualSlot = argument.index;
            argument.index = physical[virtualSlot];
            // An argument read twice by its last reader is freed once.
            if (lastRead[virtualSlot] == k) {
                freeSlots.push_back(argument.index);
                // The second read of the same argument no longer matches k and skips the push.
                lastRead[virtualSlot] = kNever;
            }
        }
        for (std::size_t r = 0; r < operation.resultCount; ++r) {
            const std::uint32_t virtualSlot = operation.getResult(r);
            physical[virtualSlot] = taken[r];
            operation.setResult(r, taken[r]);
            // A result that nothing reads is free once the operation has run.
            if (lastRead[virtualSlot] == kNever)
                freeSlots.push_back(taken[r]);
        }
    }
    // Slots marked kAfterAll were never freed, so each still holds its value when the operations
    // end.
    for (Operand& result : results) {
        if (!result.isConstant)
            result.index = physical[result.index];
    }

    // The builder needs at least two inputs, and at(0) throws when there are no results.
    program.m_positionX = program.m_inputs[0];
    program.m_positionY = program.m_inputs[1];
    program.m_height = results.at(0);
    program.m_results = std::move(results);
    program.m_slotCount = physicalCount;
    program.m_constants = std::move(m_constants);
    m_constants.clear();
    // Numbering restarts just past the inputs, whose operands keep their virtual slots.
    m_slotCount = m_inputCount;
    m_constantsByBits.clear();
    return program;
}

} // namespace orv::cpu
