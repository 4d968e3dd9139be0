// The evaluator of the full signature: parameters per call, every output,
// and the calls of the height alone unchanged.

#include "support/documentcases.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include "cpu/evaluator.h"
#include "orv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orv;

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::unique_ptr<Terrain> readTerrain(const std::string& text)
{
    DiagnosticList messages;
    std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, messages);
    EXPECT_NE(terrain, nullptr);
    return terrain;
}

// The evaluator made here takes parameters and serves all the type's outputs, unlike the one from
// createEvaluator that heightsOf uses for its reference values.
std::unique_ptr<cpu::Evaluator> fullEvaluatorOf(const Terrain& terrain)
{
    DiagnosticList messages;
    std::unique_ptr<cpu::Evaluator> evaluator = terrain.createFullEvaluator(messages);
    EXPECT_NE(evaluator, nullptr);
    return evaluator;
}

// Not a multiple of the block size, so that the last block is partial.
const cpu::Grid kGrid{-2.0f, 0.5f, 0.0625f, 0.125f, 37, 23, cpu::RowOrder::TopDown};
// Must stay the product of the columns and rows of kGrid, 851 points, because the output buffers
// are sized by it.
constexpr std::size_t kPoints = 37 * 23;

// Gives the reference heights: the document is read afresh and run through the evaluator of the
// height alone, in the row order of kGrid.
std::vector<float> heightsOf(const std::string& text)
{
    const std::unique_ptr<Terrain> terrain = readTerrain(text);
    DiagnosticList messages;
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(messages);
    std::vector<float> heights(kPoints);
    evaluator->heightGrid(kGrid, heights.data(), 2);
    return heights;
}

TEST(EvaluatorParameters, DescribesTheTypesPorts)
{
    const std::unique_ptr<Terrain> terrain = readTerrain(orvtest::signatureDocument());
    const std::unique_ptr<cpu::Evaluator> evaluator = fullEvaluatorOf(*terrain);
    // The index in this list is the one that Parameters::set takes: gain is 0 and offset is 1. The
    // position is passed with each call and is no parameter, which is why "pos" is not found
    // below.
    ASSERT_EQ(evaluator->getParameters().size(), 2u);
    EXPECT_EQ(evaluator->getParameters()[1].name, "offset");
    EXPECT_EQ(evaluator->getParameters()[1].components, 2u);
    EXPECT_EQ(evaluator->getParameters()[1].defaultValue, (std::vector<float>{0.0f, 0.0f}));
    ASSERT_EQ(evaluator->getOutputs().size(), 3u);
    EXPECT_EQ(evaluator->getOutputs()[2].components, 2u);
    EXPECT_EQ(evaluator->findParameter("gain"), optional<std::size_t>(0));
    EXPECT_EQ(evaluator->findParameter("pos"), nullopt);
    EXPECT_EQ(evaluator->findOutput("slope"), optional<std::size_t>(1));
    // The evaluator of two links has the height alone.
    DiagnosticList messages;
    const std::unique_ptr<cpu::Evaluator> plain = terrain->createEvaluator(messages);
    EXPECT_TRUE(plain->getParameters().empty());
    ASSERT_EQ(plain->getOutputs().size(), 1u);
    EXPECT_EQ(plain->getOutputs()[0].name, "height");
}

// Each call computes what the document with its values written in computes.
TEST(EvaluatorParameters, ParametersAndOutputsAreThoseOfTheReplacedDocuments)
{
    const std::unique_ptr<Terrain> terrain = readTerrain(orvtest::signatureDocument());
    const std::unique_ptr<cpu::Evaluator> evaluator = fullEvaluatorOf(*terrain);
    std::vector<float> heights(kPoints);
    std::vector<float> slopes(kPoints);
    // Output 2 has two components, so its buffer needs two floats per point.
    std::vector<float> warps(2 * kPoints);
    for (const unsigned threads : {1u, 3u}) {
        cpu::Parameters parameters;
        parameters.set(0, {0.25f}).set(1, {0.5f, -1.5f});
        // The targets are listed as 2, 0, 1 on purpose: the output index in each target decides
        // what its buffer receives, not its place in the list.
        evaluator->evaluateGrid(kGrid, parameters, {{2, warps.data()}, {0, heights.data()}, {1, slopes.data()}},
                                threads);
        EXPECT_TRUE(sameBits(heights, heightsOf(orvtest::signatureDocument("0.25", "[0.5, -1.5]"))));
        // With the third argument set, the document's height is what the original offers as its
        // slope output, so the evaluator of the height alone can supply the reference.
        EXPECT_TRUE(sameBits(slopes, heightsOf(orvtest::signatureDocument("0.25", "[0.5, -1.5]", true))));
        // The vector output: x and y of each point side by side.
        for (std::size_t point = 0; point < kPoints; point += 101) {
            const std::size_t column = point % kGrid.columns;
            // The rows of kGrid run top down, so the row is counted back from the last. Point 101
            // is column 27 of row 2, which is 20 rows above the bottom: x is -2 + 27 * 0.0625 +
            // 0.5 = 0.1875 and y is 0.5 + 20 * 0.125 - 1.5 = 1.5. These values are exact in float,
            // so EXPECT_EQ can compare them.
            const std::size_t fromBottom = kGrid.rows - 1 - point / kGrid.columns;
            EXPECT_EQ(warps[2 * point], kGrid.originX + static_cast<float>(column) * kGrid.spacingX + 0.5f);
            EXPECT_EQ(warps[2 * point + 1], kGrid.originY + static_cast<float>(fromBottom) * kGrid.spacingY - 1.5f);
        }
    }
    // A parameter set twice takes the later value; one not set its default.
    cpu::Parameters twice;
    // Only gain is set, to 0.75 in the end; offset keeps its default of two zeros, as in the
    // reference document.
    twice.set(0, {0.9f}).set(0, {0.75f});
    evaluator->evaluateGrid(kGrid, twice, {{0, heights.data()}});
    EXPECT_TRUE(sameBits(heights, heightsOf(orvtest::signatureDocument("0.75"))));
}

TEST(EvaluatorParameters, TheDefaultCallIsTheHeightsBitForBit)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        SCOPED_TRACE(document.name);
        const std::unique_ptr<Terrain> terrain = readTerrain(orvtest::readText(document.documentPath()));
        DiagnosticList messages;
        const std::unique_ptr<cpu::Evaluator> full = terrain->createFullEvaluator(messages);
        if (!full)
            continue; // refused by the CPU back end, as the plain one is
        const std::vector<float> expected = heightsOf(orvtest::readText(document.documentPath()));
        std::vector<float> heights(kPoints);
        full->heightGrid(kGrid, heights.data());
        EXPECT_TRUE(sameBits(heights, expected));
        full->evaluateGrid(kGrid, {}, {{0, heights.data()}});
        EXPECT_TRUE(sameBits(heights, expected));
        // The program of every port, at the defaults, computes the same height.
        std::vector<float> again(kPoints);
        // Output 0 is asked for twice with different buffers, and both have to be filled.
        full->evaluateGrid(kGrid, {}, {{0, heights.data()}, {0, again.data()}});
        EXPECT_TRUE(sameBits(heights, expected));
        EXPECT_TRUE(sameBits(again, expected));
    }
}

TEST(EvaluatorParameters, BadCallsThrowBeforeWriting)
{
    const std::unique_ptr<Terrain> terrain = readTerrain(orvtest::signatureDocument());
    const std::unique_ptr<cpu::Evaluator> evaluator = fullEvaluatorOf(*terrain);
    DiagnosticList messages;
    const std::unique_ptr<cpu::Evaluator> plain = terrain->createEvaluator(messages);
    const cpu::Position position{0.5f, 0.5f};
    // Two marker values, enough room for the widest output at the single point evaluated below.
    std::vector<float> out(2, 7.0f);
    struct Case {
        const cpu::Evaluator* evaluator;
        cpu::Parameters parameters;
        std::vector<cpu::OutputTarget> targets;
    };
    // In order: a parameter index past the last, one value for the two components of offset, no
    // value for gain, an output index past the last, a parameter for an evaluator that has none,
    // and output 1 of an evaluator with the height alone. The fourth case puts a valid target
    // before the bad one, so the targets must all be checked before the first write.
    const std::vector<Case> cases{
        {evaluator.get(), cpu::Parameters().set(2, {1.0f}), {{0, out.data()}}},
        {evaluator.get(), cpu::Parameters().set(1, {1.0f}), {{0, out.data()}}},
        {evaluator.get(), cpu::Parameters().set(0, {}), {{0, out.data()}}},
        {evaluator.get(), {}, {{0, out.data()}, {3, out.data()}}},
        {plain.get(), cpu::Parameters().set(0, {1.0f}), {{0, out.data()}}},
        {plain.get(), {}, {{1, out.data()}}},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        const Case& test = cases[index];
        EXPECT_THROW(test.evaluator->evaluate(&position, 1, test.parameters, test.targets), std::invalid_argument);
        // The cases share this buffer, so a write by one of them would also show in those after
        // it.
        EXPECT_EQ(out, (std::vector<float>{7.0f, 7.0f}));
    }
}

} // namespace
