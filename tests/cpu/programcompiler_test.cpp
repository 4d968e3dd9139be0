/*
 * Compiles small JSON documents to evaluators and checks what the compiler made of them: the
 * number of operations left, the slots used, the computed height, or the exact error text.
 * nestedDocument generates the documents whose size or depth matters, so that the limits can be
 * hit just below and just above. Each test that expects success asserts the evaluator first,
 * because the later lines dereference it and the error text explains a failure.
 */
#include "cputestdocuments.h"

#include "cpu/programcompiler.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orv;

// Types t0 to t<levels - 1>, each using the next `uses` times and adding up
// what those give; the last one is a noise.
std::string nestedDocument(unsigned levels, unsigned uses)
{
    // Both arguments must be at least 1: the output names the sum numbered uses - 1, and the final
    // pop_back counts on a type having been written. The text grows with levels * uses, while the
    // expanded graph grows with uses to the power of levels - 1.
    std::string text = R"({"moduleTypes": [)";
    for (unsigned level = 0; level < levels; ++level) {
        const std::string next = "t" + std::to_string(level + 1);
        text += R"({"name": "t)" + std::to_string(level) + R"(", "inputs": [{"name": "pos", "type": "2f"}],)";
        if (level + 1 == levels) {
            text += R"("outputs": [{"name": "h", "source": "n.result"}],
                "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]},)";
            continue;
        }
        text += R"("outputs": [{"name": "h", "source": "s)" + std::to_string(uses - 1) + R"(.result"}], "modules": [)";
        for (unsigned use = 0; use < uses; ++use) {
            const std::string u = std::to_string(use);
            text += R"({"name": "u)" + u + R"(", "type": ")" + next + R"(", "inputs": {"pos": "inputs.pos"}},)";
            // Chains the sums: s0 adds u0.h to itself, and each later one adds its own use to the
            // sum before. With two uses a type gives u0 + u0 + u1.
            text += R"({"name": "s)" + u + R"(", "type": "add1", "inputs": {"lhs": ")" +
                    (use == 0 ? std::string("u0.h") : "s" + std::to_string(use - 1) + ".result") + R"(", "rhs": "u)" +
                    u + R"(.h"}},)";
        }
        // JSON allows no comma after the last element, so the one left by the loop is dropped
        // here, and the one after the last type below.
        text.pop_back();
        text += "]},";
    }
    text.pop_back();
    return text + "]}";
}

TEST(ProgramCompiler, ValuesShareSlotsOnceTheirLastReaderHasRun)
{
    std::string modules = R"({"name": "a0", "type": "add1", "inputs": {"lhs": "d.x", "rhs": "d.y"}})";
    for (int k = 1; k < 200; ++k) {
        modules += R"(, {"name": "a)" + std::to_string(k) + R"(", "type": "add1", "inputs": {"lhs": "a)" +
                   std::to_string(k - 1) + R"(.result", "rhs": "d.y"}})";
    }
    const orvtest::CompiledDocument document =
        orvtest::compileDocumentText(orvtest::singleTypeDocument(modules, "a199.result"));
    ASSERT_TRUE(document.evaluator) << document.error;
    EXPECT_EQ(document.evaluator->getOperationCount(), 200u);
    // a0 is x + y and the other 199 additions add y again: 1 + 200 * 0.5 = 101, exact in float.
    EXPECT_EQ(document.evaluator->height(1.0f, 0.5f), 101.0f);
    // x, y and the two values of one addition at a time.
    const cpu::Program program = cpu::compileProgram(*document.types->getUserType("t")->getInputModule()->getInput(0u),
                                                *document.types->getUserType("t")->getOutputModule()->getOutput(0u));
    // Without reuse the two inputs and the 200 sums would take 202 slots.
    EXPECT_LE(program.getSlotCount(), 4u);
}

TEST(ProgramCompiler, LeavesOutWhatTheHeightDoesNotNeed)
{
    // The second output of "pair" is computed by its module but never read.
    const orvtest::CompiledDocument document = orvtest::compileDocumentText(R"({"moduleTypes": [
        {"name": "t", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "height", "source": "p.a"}],
         "modules": [{"name": "p", "type": "pair", "inputs": {"v": "inputs.pos"}}]},
        {"name": "pair", "inputs": [{"name": "v", "type": "2f"}],
         "outputs": [{"name": "a", "source": "m.result"}, {"name": "b", "source": "n.result"}],
         "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.v"}},
                     {"name": "m", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": 2}},
                     {"name": "n", "type": "fbm2", "inputs": {"pos": "inputs.v"}}]}]})");
    ASSERT_TRUE(document.evaluator) << document.error;
    // Only the multiplication is left; neither the demux nor the constant 2 counts as an
    // operation, and the unread fbm2 is gone.
    EXPECT_EQ(document.evaluator->getOperationCount(), 1u);
    EXPECT_EQ(document.evaluator->height(1.5f, 7.0f), 3.0f);
}

TEST(ProgramCompiler, FoldsOperationsOnConstantsOnly)
{
    // The terrain: fbm2, ridgedmultifractal, the scaling and the sum.
    const orvtest::CompiledDocument document =
        orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    EXPECT_EQ(document.evaluator->getOperationCount(), 4u);
}

TEST(ProgramCompiler, NestsTypesUpToTheLimit)
{
    // The outermost type is not itself nested, so limit + 1 types are the deepest chain accepted
    // and limit + 2 the first refused.
    const orvtest::CompiledDocument deepest =
        orvtest::compileDocumentText(nestedDocument(cpu::kMaxNestingDepth + 1, 1));
    ASSERT_TRUE(deepest.evaluator) << deepest.error;
    // Each level above the noise doubles its value, so 1000 of them carry any nonzero noise to
    // infinity. The check thus asks just for a repeatable result that is not NaN, which would
    // differ from itself.
    EXPECT_EQ(deepest.evaluator->height(0.3f, 0.6f), deepest.evaluator->height(0.3f, 0.6f));

    const orvtest::CompiledDocument tooDeep =
        orvtest::compileDocumentText(nestedDocument(cpu::kMaxNestingDepth + 2, 1));
    EXPECT_FALSE(tooDeep.evaluator);
    EXPECT_EQ(tooDeep.error, "Error: Module types nest deeper than 1000 levels\n");
}

// The document holds just 22 types, but the uses double at each level, and 2^21 = 2097152 exceeds
// the limit of 2^20. The limit must therefore apply to the expanded graph and not to the text.
TEST(ProgramCompiler, RefusesAGraphThatExpandsBeyondTheLimit)
{
    // 2^21 noise modules, besides the additions.
    const orvtest::CompiledDocument document = orvtest::compileDocumentText(nestedDocument(22, 2));
    EXPECT_FALSE(document.evaluator);
    EXPECT_EQ(document.error, "Error: The graph expands to more than 1048576 modules\n");
}

TEST(ProgramCompiler, ExpandsEveryUseOfAType)
{
    // 2^4 noises of the same position; each of the 15 other instances adds
    // its first use to itself, then the second.
    const orvtest::CompiledDocument document = orvtest::compileDocumentText(nestedDocument(5, 2));
    ASSERT_TRUE(document.evaluator) << document.error;
    // The instances above the noises number 1 + 2 + 4 + 8 = 15, with two additions each, which
    // makes 46 operations. Merging the equal noises would give fewer.
    EXPECT_EQ(document.evaluator->getOperationCount(), 16u + 2u * 15u);
}

} // namespace
