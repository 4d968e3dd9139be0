#pragma once

#include "cpu/operation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::cpu {

/// A compiled type as straight-line operations over scalar slots. Evaluated a
/// block of points at a time: each slot holds one value per point, slot s of
/// a block at scratch[s * pitch], and the operations run in order, each over
/// the whole block. Built by ProgramBuilder; immutable afterwards.
class Program {
public:
    const std::vector<Operation>& getOperations() const { return m_operations; }
    const std::vector<float>& getConstants() const { return m_constants; }
    /// The slots that a block needs: live values share slots.
    std::size_t getSlotCount() const { return m_slotCount; }
    /// Where the caller puts each point's position before the operations run.
    std::uint32_t getPositionXSlot() const { return m_positionX; }
    std::uint32_t getPositionYSlot() const { return m_positionY; }
    /// Where the caller puts each input component, the position's two first;
    /// a slot of an input that nothing reads is one the operations may write.
    const std::vector<std::uint32_t>& getInputSlots() const { return m_inputs; }
    /// The height: a slot after the operations have run, or a constant.
    Operand getHeight() const { return m_height; }
    /// Every result component the program was built for, the height first.
    const std::vector<Operand>& getResults() const { return m_results; }

private:
    friend class ProgramBuilder;

    std::vector<Operation> m_operations;
    std::vector<float> m_constants;
    std::size_t m_slotCount = 0;
    // The position's slots and the height are also kept apart from the lists,
    // so that the evaluation of heights reads them from the program itself.
    std::uint32_t m_positionX = 0;
    std::uint32_t m_positionY = 0;
    Operand m_height;
    std::vector<std::uint32_t> m_inputs;
    std::vector<Operand> m_results;
};

} // namespace orv::cpu
