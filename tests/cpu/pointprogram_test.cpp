// A single point's run (Evaluator::height(x, y) and heightGradient(x, y))
// against the block loops: the octaves that run side by side in a vector's
// lanes, the operations grouped and moved ahead of others, every instruction
// set, the documents whose heights are kept, generated documents, and the
// positions where the noise is no longer a number.

#include "support/documentgenerator.h"
#include "support/goldenheights.h"
#include "support/runorv.h"

#include "cpu/blockrunner.h"
#include "cpu/evaluator.h"
#include "cpu/pointprogram.h"
#include "cpu/programbuilder.h"
#include "diagnostics.h"
#include "orv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace orv;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same bits, or both NaN: where two NaNs meet, x86 keeps the first
// operand's, and which one comes first is the compiler's choice, which the
// block loops of different instruction sets already make differently for
// the gradients at a position of NaN.
bool sameValue(float a, float b) { return sameBits(a, b) || (a != a && b != b); }

// Positions where the lattice arithmetic overflows, rounds away or meets
// NaN, beside ordinary ones.
const std::vector<cpu::Position>& edgePositions()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const std::vector<cpu::Position> positions = {
        {0.0f, 0.0f},   {-0.0f, -0.0f},   {0.37f, -2.9f},  {1e7f + 0.5f, -3.25f}, {3e9f, 1e-30f},
        {1e38f, -1e38f}, {inf, 0.5f},      {0.5f, -inf},    {nan, 1.0f},           {-289.0f, 578.0f},
    };
    return positions;
}

// Every single point of `evaluator` against the same positions as a list,
// the height and, for a gradient evaluator, the gradient; at every
// instruction set. `positions` may be long: the list runs in blocks. The
// golden heights are compared bit for bit, NaN included, by the test below.
void expectSinglePointsAreTheListsBits(cpu::Evaluator evaluator, const std::vector<cpu::Position>& positions,
                                       const std::string& name)
{
    for (const std::string& instructionSet : cpu::Evaluator::getInstructionSets()) {
        ASSERT_TRUE(evaluator.setInstructionSet(instructionSet));
        std::vector<float> heights(positions.size());
        std::vector<float> gradients(2 * positions.size());
        if (evaluator.hasGradients())
            evaluator.heightGradients(positions.data(), positions.size(), heights.data(), gradients.data());
        else
            evaluator.heights(positions.data(), positions.size(), heights.data());
        std::size_t differing = 0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const cpu::Position p = positions[k];
            bool same = sameValue(evaluator.height(p.x, p.y), heights[k]);
            if (evaluator.hasGradients()) {
                float gradient[2];
                same = sameValue(evaluator.heightGradient(p.x, p.y, gradient), heights[k]) && same;
                same = sameValue(gradient[0], gradients[2 * k]) && sameValue(gradient[1], gradients[2 * k + 1]) && same;
            }
            if (!same && differing++ == 0)
                ADD_FAILURE() << name << " with " << instructionSet << ": the single point (" << p.x << ", " << p.y
                              << ") differs from the list's";
        }
    }
}

std::unique_ptr<cpu::Evaluator> compileWithGradients(const std::string& text)
{
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, diagnostics);
    return terrain ? terrain->createGradientEvaluator(diagnostics) : nullptr;
}

TEST(PointProgram, SinglePointsAreTheGoldenHeightsAndTheGradientsOfTheGrid)
{
    const cpu::Grid grid = orvtest::goldenGrid();
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus()) {
        std::vector<float> golden;
        if (!orvtest::decodeHeights(orvtest::readText(document.heightsPath), golden))
            continue; // the golden heights' test names it
        const std::unique_ptr<cpu::Evaluator> evaluator =
            compileWithGradients(orvtest::readText(document.documentPath));
        if (!evaluator)
            continue; // the same
        std::vector<float> single;
        std::vector<cpu::Position> positions;
        for (std::size_t r = 0; r < grid.rows; ++r) {
            for (std::size_t c = 0; c < grid.columns; ++c) {
                const float x = grid.originX + static_cast<float>(c) * grid.spacingX;
                const float y = grid.originY + static_cast<float>(r) * grid.spacingY;
                positions.push_back({x, y});
                single.push_back(evaluator->height(x, y));
            }
        }
        EXPECT_EQ(orvtest::describeDifference(golden, single), "") << document.name;
        positions.insert(positions.end(), edgePositions().begin(), edgePositions().end());
        expectSinglePointsAreTheListsBits(*evaluator, positions, document.name);
    }
}

TEST(PointProgram, SinglePointsOfGeneratedDocumentsAreTheListsBits)
{
    orvtest::DocumentGenerator generator(2027);
    std::size_t evaluated = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string text = generator.generate();
        const std::unique_ptr<cpu::Evaluator> evaluator = compileWithGradients(text);
        if (!evaluator)
            continue;
        ++evaluated;
        std::vector<cpu::Position> positions = edgePositions();
        for (int k = 0; k < 40; ++k)
            positions.push_back({static_cast<float>(k) * 0.173f - 3.0f, static_cast<float>(k % 7) * 0.61f - 2.0f});
        expectSinglePointsAreTheListsBits(*evaluator, positions, text);
    }
    EXPECT_GT(evaluated, 50u);
}

// The fused integer hashes of a point's lanes hold where the block loops'
// do: every lane's coordinates (the point's times the largest frequency, 32
// at lacunarity 2) within 2^22 and an integer seed up to 400. Well beyond
// either, the fused arithmetic rounds differently, which these positions and
// seeds show if the guard let them through: x or y alone out of range, the
// first lanes within and the last beyond, and the limit itself.
TEST(PointProgram, SinglePointsKeepTheirBitsOnEitherSideOfTheFusedHashesLimits)
{
    const float limit = 4194304.0f / 32.0f;
    std::vector<cpu::Position> positions = edgePositions();
    const cpu::Position boundary[] = {{limit, 0.5f},
                                      {-limit, -limit},
                                      {std::nextafter(limit, 1e30f), 0.25f},
                                      {0.75f, -std::nextafter(limit, 1e30f)},
                                      {2.0e5f, 3.1f},
                                      {-1.7f, 3.0e6f},
                                      {1.5e7f, 1.5e7f},
                                      {0.31f, -0.57f}};
    positions.insert(positions.end(), std::begin(boundary), std::end(boundary));
    // Points whose first lanes are within the limit and last lanes beyond
    // it, both ways round; the nearer ones for lacunarity -8, whose largest
    // frequency, -32768, is 8 times its largest positive one.
    for (int k = 0; k < 24; ++k) {
        const float far = limit + static_cast<float>(k) * 170001.0f;
        const float nearer = 300.0f + static_cast<float>(k) * 31.3f;
        positions.push_back({far, static_cast<float>(k % 5) * 0.37f});
        positions.push_back({static_cast<float>(k % 3) * -0.71f, -far});
        positions.push_back({-nearer, static_cast<float>(k % 4) * 0.29f});
    }
    // Seeds and lacunarities: a negative one's frequencies alternate in
    // sign, an overflowing one's reach infinity.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "2"},     {"400", "2"},     {"-400", "2"}, {"401", "2"},   {"400.5", "2"},
        {"-0.25", "2"}, {"1000000", "2"}, {"3", "-8"},  {"3", "1e30"},
    };
    for (const auto& [seed, lacunarity] : cases) {
        const std::string text = std::string(R"({"moduleTypes": [{"name": "fbm", "inputs": [{"name": "pos", "type": "2f"}],
            "outputs": [{"name": "height", "source": "f.result"}],
            "modules": [{"name": "f", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 6, "seed": )") +
                                 seed + R"(, "lacunarity": )" + lacunarity + "}}]}]}";
        const std::unique_ptr<cpu::Evaluator> evaluator = compileWithGradients(text);
        ASSERT_TRUE(evaluator) << seed;
        expectSinglePointsAreTheListsBits(*evaluator, positions,
                                          std::string("fbm2 of seed ") + seed + ", lacunarity " + lacunarity);
    }
}

// A program built by hand: each case a sequence of operations, the lane
// groups that the point program makes of them, and its heights against the
// block loops' at a few points.
struct GroupingCase {
    const char* name;
    // Builds the program; the height is what it returns.
    cpu::Operand (*build)(cpu::ProgramBuilder&);
    // The steps: 'G' a lane group whose noises share the point's position,
    // 'g' one whose lanes take positions of their own, 's' an operation on
    // its own.
    const char* steps;
    // The lanes of each group, in order.
    std::vector<std::uint32_t> lanes;
};

cpu::Operand fbm(cpu::ProgramBuilder& b, cpu::Operand x, cpu::Operand y, float octaves, float seed)
{
    return b.addOperation(cpu::OpCode::Fbm, {x, y, b.addConstant(octaves), b.addConstant(2.0f),
                                             b.addConstant(0.5f), b.addConstant(seed)});
}

cpu::Operand ridged(cpu::ProgramBuilder& b, cpu::Operand x, cpu::Operand y, float octaves)
{
    return b.addOperation(cpu::OpCode::RidgedMultifractal,
                          {x, y, b.addConstant(octaves), b.addConstant(2.0f), b.addConstant(1.0f),
                           b.addConstant(1.0f), b.addConstant(2.0f), b.addConstant(3.0f)});
}

const GroupingCase kGroupingCases[] = {
    // The examples' terrain: the fbm moves ahead of the product to join the ridges.
    {"ridges, their product, an fbm, the sum",
     [](cpu::ProgramBuilder& b) {
         const cpu::Operand scaled = b.addOperation(
             cpu::OpCode::Mul, {ridged(b, b.getPositionX(), b.getPositionY(), 10.0f), b.addConstant(0.25f)});
         return b.addOperation(cpu::OpCode::Add, {fbm(b, b.getPositionX(), b.getPositionY(), 6.0f, 0.0f), scaled});
     },
     "Gss", {16}},
    // The second fbm reads the first through the product: a group of its own.
    {"an fbm at a position that another gives",
     [](cpu::ProgramBuilder& b) {
         const cpu::Operand moved = b.addOperation(
             cpu::OpCode::Mul, {fbm(b, b.getPositionX(), b.getPositionY(), 3.0f, 0.0f), b.addConstant(4.0f)});
         return fbm(b, moved, b.getPositionY(), 2.5f, 1.0f);
     },
     "GsG", {3, 3}},
    // 40 + 30 lanes are more than a group holds.
    {"two fbms too many octaves for one vector set",
     [](cpu::ProgramBuilder& b) {
         return b.addOperation(cpu::OpCode::Sub, {fbm(b, b.getPositionX(), b.getPositionY(), 40.0f, 0.0f),
                                                  fbm(b, b.getPositionY(), b.getPositionX(), 30.0f, 2.0f)});
     },
     "GGs", {40, 30}},
    // Fractals at the position and at its mirror image, and warp2d's y
    // component, sampled at an offset with the next seed: one group whose
    // lanes are filled one by one.
    {"fbms at two positions and a warp",
     [](cpu::ProgramBuilder& b) {
         const cpu::Operand straight = fbm(b, b.getPositionX(), b.getPositionY(), 3.0f, 0.0f);
         const cpu::Operand mirrored = fbm(b, b.getPositionY(), b.getPositionX(), 4.0f, 1.0f);
         const cpu::Operand warped = b.addOperation(
             cpu::OpCode::WarpY, {b.getPositionX(), b.getPositionY(), b.addConstant(5.0f), b.addConstant(2.0f),
                                  b.addConstant(0.5f), b.addConstant(0.3f), b.addConstant(2.0f)});
         return b.addOperation(cpu::OpCode::Add,
                               {b.addOperation(cpu::OpCode::Add, {straight, mirrored}), warped});
     },
     "gss", {12}},
    // More octaves than a group's lanes, and an octave count that the
    // position gives: both run through the scalar functions.
    {"a fractal of many octaves and one of octaves per point",
     [](cpu::ProgramBuilder& b) {
         const cpu::Operand many = fbm(b, b.getPositionX(), b.getPositionY(), 200.0f, 0.0f);
         const cpu::Operand perPoint =
             b.addOperation(cpu::OpCode::Fbm, {b.getPositionX(), b.getPositionY(), b.getPositionX(),
                                               b.addConstant(2.0f), b.addConstant(0.5f), b.addConstant(0.0f)});
         return b.addOperation(cpu::OpCode::Add, {many, perPoint});
     },
     "sss", {}},
    // No octave at all, and a plain noise beside it.
    {"an fbm of no octaves and a noise",
     [](cpu::ProgramBuilder& b) {
         const cpu::Operand none = fbm(b, b.getPositionX(), b.getPositionY(), 0.0f, 0.0f);
         const cpu::Operand noise =
             b.addOperation(cpu::OpCode::Noise, {b.getPositionX(), b.getPositionY(), b.addConstant(0.5f)});
         return b.addOperation(cpu::OpCode::Add, {none, noise});
     },
     "Gs", {1}},
};

TEST(PointProgram, GroupsIndependentLanesAndKeepsTheBlockLoopsBits)
{
    for (const GroupingCase& c : kGroupingCases) {
        SCOPED_TRACE(c.name);
        cpu::ProgramBuilder builder;
        const cpu::Operand height = c.build(builder);
        const auto program = std::make_shared<const cpu::Program>(builder.finish(height));
        const cpu::PointProgram point(program);
        std::string steps;
        std::vector<std::uint32_t> lanes;
        for (const cpu::PointStep& step : point.getSteps()) {
            steps += !step.isGroup ? 's' : point.getGroups()[step.group].sharesPosition ? 'G' : 'g';
            if (step.isGroup)
                lanes.push_back(point.getGroups()[step.group].lanes);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(lanes, c.lanes);

        const cpu::Operand result = point.getResults()[0];
        ASSERT_FALSE(result.isConstant);
        for (const cpu::BlockRunnerVariant& variant : cpu::getBlockRunners()) {
            std::vector<float> scratch(program->getSlotCount() * cpu::kBlockSize);
            const std::size_t count = edgePositions().size();
            for (std::size_t j = 0; j < count; ++j) {
                scratch[program->getPositionXSlot() * cpu::kBlockSize + j] = edgePositions()[j].x;
                scratch[program->getPositionYSlot() * cpu::kBlockSize + j] = edgePositions()[j].y;
            }
            variant.runner(*program, scratch.data(), cpu::kBlockSize, count);
            for (std::size_t j = 0; j < count; ++j) {
                std::vector<float> slots(point.getSlotCount());
                slots[point.getPositionXSlot()] = edgePositions()[j].x;
                slots[point.getPositionYSlot()] = edgePositions()[j].y;
                variant.pointRunner(point, slots.data());
                EXPECT_TRUE(sameValue(slots[result.index],
                                     scratch[program->getHeight().index * cpu::kBlockSize + j]))
                    << variant.instructionSet << " at (" << edgePositions()[j].x << ", " << edgePositions()[j].y
                    << ")";
            }
        }
    }
}

} // namespace
