/*
 * Runs the height programs of the example documents through the block runners this processor
 * offers and requires the same bits from all of them. A document is compiled to a cpu::Program,
 * and runBlocks() lays the points into scratch memory, calls one runner and collects the height
 * row. The last runner in the list, the baseline, gives the values the others are measured
 * against.
 */
#include "cputestdocuments.h"
#include "support/documentcases.h"

#include "cpu/blockrunner.h"
#include "cpu/program.h"
#include "cpu/programcompiler.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace orv;

// The heights of full and short blocks of points along a diagonal.
std::vector<float> runBlocks(const cpu::Program& program, cpu::BlockRunner runner)
{
    std::vector<float> heights;
    // One row of kBlockSize floats per slot: point j of slot s lies at s * kBlockSize + j.
    std::vector<float> scratch(program.getSlotCount() * cpu::kBlockSize);
    // The short counts 1 and 77 make a runner deal with blocks that are not full. The rows keep
    // their full stride all the same.
    for (const std::size_t count : {cpu::kBlockSize, std::size_t(1), std::size_t(77)}) {
        for (std::size_t j = 0; j < count; ++j) {
            scratch[program.getPositionXSlot() * cpu::kBlockSize + j] = static_cast<float>(j) * 0.0731f - 4.0f;
            scratch[program.getPositionYSlot() * cpu::kBlockSize + j] = static_cast<float>(j) * 0.0419f - 2.0f;
        }
        runner(program, scratch.data(), cpu::kBlockSize, count);
        const float* result = scratch.data() + program.getHeight().index * cpu::kBlockSize;
        heights.insert(heights.end(), result, result + count);
    }
    return heights;
}

TEST(BlockRunner, EveryInstructionSetGivesTheSameBits)
{
    const std::vector<cpu::BlockRunnerVariant>& variants = cpu::getBlockRunners();
    ASSERT_FALSE(variants.empty());
    EXPECT_EQ(variants.back().instructionSet, "baseline");
    // With the baseline alone there is nothing to compare.
    if (variants.size() == 1)
        GTEST_SKIP() << "this processor runs only the baseline loops";
    for (const orvtest::DocumentCase& example : orvtest::allDocumentCases()) {
        if (example.directory != ORV_EXAMPLES)
            continue;
        SCOPED_TRACE(example.name);
        const orvtest::CompiledDocument document = orvtest::compileDocumentFile(example.documentPath());
        const ModuleType& type = *document.types->getUserTypes().front();
        const cpu::Program program =
            cpu::compileProgram(*type.getInputModule()->getInput(0u), *type.getOutputModule()->getOutput(0u));
        // runBlocks() takes the height's index for a scratch row, which needs a height that
        // varies.
        ASSERT_FALSE(program.getHeight().isConstant);
        const std::vector<float> expected = runBlocks(program, variants.back().runner);
        for (const cpu::BlockRunnerVariant& variant : variants) {
            const std::vector<float> heights = runBlocks(program, variant.runner);
            // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
            EXPECT_EQ(std::memcmp(heights.data(), expected.data(), expected.size() * sizeof(float)), 0)
                << variant.instructionSet;
        }
    }
}

} // namespace
