/*
 * Checks that the block loops of each instruction set the processor offers compute the same
 * floats, to the bit except for NaNs of different payloads in two of the tests. Programs compiled
 * from the example documents are compared with the baseline variant; programs of a single
 * operation, put together with ProgramBuilder, are compared with evaluateOperation at each point.
 * A run goes the same way throughout: the input slots of a scratch array are filled, the runner is
 * called, and the result slots are read back. In that array point j of slot s lies at s *
 * kBlockSize + j, which is why kBlockSize is passed to the runner as the stride.
 */
#include "cputestdocuments.h"
#include "support/documentcases.h"

#include "cpu/blockrunner.h"
#include "cpu/noise.h"
#include "cpu/operation.h"
#include "cpu/program.h"
#include "cpu/programbuilder.h"
#include "cpu/programcompiler.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace orv;

// The heights of full and short blocks of points along a diagonal.
std::vector<float> runBlocks(const cpu::Program& program, cpu::BlockRunner runner)
{
    std::vector<float> heights;
    // One array serves all three counts. After the full block, the runs of 1 and 77 points still
    // have old values behind their last point, so the inputs are written again for each count and
    // only the first count results are kept.
    std::vector<float> scratch(program.getSlotCount() * cpu::kBlockSize);
    for (const std::size_t count : {cpu::kBlockSize, std::size_t(1), std::size_t(77)}) {
        for (std::size_t j = 0; j < count; ++j) {
            // Steps that differ in x and y, from negative to positive: point 100 lies at about
            // (3.31, 2.19).
            scratch[program.getPositionXSlot() * cpu::kBlockSize + j] = static_cast<float>(j) * 0.0731f - 4.0f;
            scratch[program.getPositionYSlot() * cpu::kBlockSize + j] = static_cast<float>(j) * 0.0419f - 2.0f;
        }
        runner(program, scratch.data(), cpu::kBlockSize, count);
        // The index is used as a slot number, so a program whose height is constant must not come
        // here; the caller asserts that first.
        const float* result = scratch.data() + program.getHeight().index * cpu::kBlockSize;
        heights.insert(heights.end(), result, result + count);
    }
    return heights;
}

TEST(BlockRunner, EveryInstructionSetGivesTheSameBits)
{
    const std::vector<cpu::BlockRunnerVariant>& variants = cpu::getBlockRunners();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(variants.empty());
    // The baseline comes last in the list, and the comparison below relies on it when it takes
    // back() as the reference.
    EXPECT_EQ(variants.back().instructionSet, "baseline");
    // With the baseline alone there is nothing to compare it with. The two tests below still run
    // then, since their reference is evaluateOperation.
    if (variants.size() == 1)
        GTEST_SKIP() << "this processor runs only the baseline loops";
    for (const orvtest::DocumentCase& example : orvtest::allDocumentCases()) {
        // Only the examples are taken, because the whole list also holds documents that the
        // compiler refuses.
        if (example.directory != ORV_EXAMPLES)
            continue;
        SCOPED_TRACE(example.name);
        const orvtest::CompiledDocument document = orvtest::compileDocumentFile(example.documentPath());
        const ModuleType& type = *document.types->getUserTypes().front();
        // The program computes output 0 of the document's first user type from input 0 of that
        // type.
        const cpu::Program program =
            cpu::compileProgram(*type.getInputModule()->getInput(0u), *type.getOutputModule()->getOutput(0u));
        ASSERT_FALSE(program.getHeight().isConstant);
        const std::vector<float> expected = runBlocks(program, variants.back().runner);
        // The baseline is in this loop too, so it is also checked to repeat its own results on a
        // second run.
        for (const cpu::BlockRunnerVariant& variant : variants) {
            const std::vector<float> heights = runBlocks(program, variant.runner);
            // Compares bytes, not values: 0.0 against -0.0 fails here, and so would two NaNs of
            // different payload. Both vectors have kBlockSize + 1 + 77 entries, so one size serves
            // for both.
            EXPECT_EQ(std::memcmp(heights.data(), expected.data(), expected.size() * sizeof(float)), 0)
                << variant.instructionSet;
        }
    }
}

// Zeros of both signs, subnormals, the smallest normals, values near 0 and 1,
// large, infinite and NaN ones: where GLSL leaves results undefined and the
// texts define them.
const float kSpecialValues[] = {0.0f,     -0.0f,     1.0f,  -1.0f,   0.5f,    -2.5f,    3.0f,
                                1e-40f,   -1e-40f,   FLT_MIN, -FLT_MIN, 2e-38f, 1e30f,    -1e30f,
                                100000.0f, 1.5707964f, 0.999f, std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};

// Neither == nor memcmp alone would do. With ==, 0.0 would pass for -0.0 and a NaN would differ
// from itself; with memcmp, two NaNs of different sign or payload would differ. So bits decide,
// except that any NaN matches any other.
bool sameBitsOrBothNan(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The operation on three inputs (those it takes of them) or, with `uniform`,
// on inputs 0 and 2 and the constant `uniform` as its second argument.
cpu::Program programOf(cpu::OpCode code, const float* uniform)
{
    cpu::ProgramBuilder builder(3);
    const cpu::Operand second = uniform ? builder.addConstant(*uniform) : builder.getInput(1);
    // Input 0 stays variable even when the second argument is constant, so the operation as a
    // whole cannot be folded away and the loops have something to run.
    const cpu::Operand arguments[] = {builder.getInput(0), second, builder.getInput(2)};
    cpu::Operand result;
    // The builder takes a braced list of fixed length, hence one call for each arity. For an
    // operation of one argument the constant is left out, and `uniform` makes no difference.
    switch (cpu::getArity(code)) {
    case 1:
        result = builder.addOperation(code, {arguments[0]});
        break;
    case 2:
        result = builder.addOperation(code, {arguments[0], arguments[1]});
        break;
    // Stands for three arguments; an operation that takes more does not fit here.
    default:
        result = builder.addOperation(code, {arguments[0], arguments[1], arguments[2]});
        break;
    }
    return builder.finish(result);
}

// What each point of a block computes is what the folding of constants
// computes, bit for bit, for every instruction set and whichever arguments are
// constants.
TEST(BlockRunner, PointwiseOperationsGiveTheFoldedBitsOnSpecialArguments)
{
    using cpu::OpCode;
    const OpCode codes[] = {OpCode::Add,  OpCode::Sub,   OpCode::Mul,   OpCode::Mod,      OpCode::Abs,
                            OpCode::Min,  OpCode::Max,   OpCode::Clamp, OpCode::Step,     OpCode::Smoothstep,
                            OpCode::Mix,  OpCode::Div,   OpCode::Pow,   OpCode::Sqrt,     OpCode::Exp,
                            OpCode::Log,  OpCode::Sin,   OpCode::Cos,   OpCode::Floor,    OpCode::Ceil,
                            OpCode::Sign, OpCode::UnitComponent, OpCode::Terrace, OpCode::Bias, OpCode::Gain};
    constexpr std::size_t n = std::size(kSpecialValues);
    for (const OpCode code : codes) {
        SCOPED_TRACE(static_cast<int>(code));
        // Runs one step past the last value on purpose. The 20 special values each serve once as
        // the constant second argument, and the round constant == n passes null, which makes the
        // second argument an input.
        for (std::size_t constant = 0; constant <= n; ++constant) {
            const float* uniform = constant < n ? &kSpecialValues[constant] : nullptr;
            const cpu::Program program = programOf(code, uniform);
            // A folded height would have no computed slot to read below.
            ASSERT_FALSE(program.getHeight().isConstant);
            // Every pair of special values for the first two inputs, a third beside them.
            std::vector<float> arguments[3];
            for (std::size_t i = 0; i < n; ++i) {
                for (std::size_t j = 0; j < n; ++j) {
                    arguments[0].push_back(kSpecialValues[i]);
                    // With a constant, the array repeats it at each point, so that
                    // evaluateOperation below gets the very argument that the program has built
                    // in.
                    arguments[1].push_back(uniform ? *uniform : kSpecialValues[j]);
                    // Varies the third argument without a third loop over the values: for i = 3
                    // and j = 9 the index is 21 % 20 = 1, which picks -0.0.
                    arguments[2].push_back(kSpecialValues[(i + 2 * j) % n]);
                }
            }
            for (const cpu::BlockRunnerVariant& variant : cpu::getBlockRunners()) {
                std::vector<float> scratch(program.getSlotCount() * cpu::kBlockSize);
                for (std::size_t start = 0; start < arguments[0].size(); start += cpu::kBlockSize) {
                    // The 400 pairs are cut into blocks, and the last one takes what is left, so
                    // it may be short.
                    const std::size_t count = std::min(cpu::kBlockSize, arguments[0].size() - start);
                    for (std::size_t input = 0; input < 3; ++input) {
                        for (std::size_t j = 0; j < count; ++j)
                            scratch[program.getInputSlots()[input] * cpu::kBlockSize + j] = arguments[input][start + j];
                    }
                    variant.runner(program, scratch.data(), cpu::kBlockSize, count);
                    for (std::size_t j = 0; j < count; ++j) {
                        const float folded[] = {arguments[0][start + j], arguments[1][start + j],
                                                arguments[2][start + j]};
                        const float expected = cpu::evaluateOperation(code, folded);
                        const float computed = scratch[program.getHeight().index * cpu::kBlockSize + j];
                        ASSERT_TRUE(sameBitsOrBothNan(computed, expected))
                            << variant.instructionSet << ": " << computed << " for " << expected << " of "
                            << folded[0] << ", " << folded[1] << ", " << folded[2];
                    }
                }
            }
        }
    }
}

// Passes a vector of operands on as the braced list that the builder takes. Sizes 3, 6 and 7 have
// their own case and any other is read as eight operands, so a new operation with another count
// needs a case of its own. The array returned has room for kMaxResults operands; the caller uses
// the first getResultCount of them.
std::array<cpu::Operand, cpu::kMaxResults> addOperations(cpu::ProgramBuilder& builder, cpu::OpCode code,
                                                        const std::vector<cpu::Operand>& o)
{
    switch (o.size()) {
    case 3:
        return builder.addOperations(code, {o[0], o[1], o[2]});
    case 6:
        return builder.addOperations(code, {o[0], o[1], o[2], o[3], o[4], o[5]});
    case 7:
        return builder.addOperations(code, {o[0], o[1], o[2], o[3], o[4], o[5], o[6]});
    default:
        return builder.addOperations(code, {o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]});
    }
}

// The noises of the block loops, the gradients' and erodedfbm2d's included,
// take fused arithmetic for their hashes where the block's coordinates at
// each octave's frequency and its seeds keep those integers exact, and the
// unfused one elsewhere: the bits of the point functions, for blocks on
// either side of those limits and far beyond them.
TEST(BlockRunner, NoisesGiveThePointFunctionsBitsOnEitherSideOfTheFusedHashesLimits)
{
    using cpu::OpCode;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Block {
        float largest; // the coordinates run from -largest to largest
        float seed;
        float strayX, strayY; // one point elsewhere, where either is not 0
    };
    // A stray point beyond the coordinates' limit makes the whole block's
    // hashes unfused; the one at -8.8e11 has hashes that fused ones would
    // compute otherwise.
    const Block blocks[] = {{3.0f, 0.0f, 0.0f, 0.0f},       {3.0f, 400.0f, 0.0f, 0.0f},
                            {3.0f, -400.0f, 0.0f, 0.0f},    {3.0f, 401.0f, 0.0f, 0.0f},
                            {3.0f, 100000.0f, 0.0f, 0.0f},  {3.0f, 0.1f, 0.0f, 0.0f},
                            {3.0f, -0.0f, 0.0f, 0.0f},      {3.0f, 0.0f, nan, 0.0f},
                            {3.0f, 0.0f, 1e8f, 0.0f},       {3.0f, 0.0f, -8.82295505e11f, 3.00000018e11f},
                            {4194304.0f, 0.0f, 0.0f, 0.0f}, {4194305.0f, 7.0f, 0.0f, 0.0f},
                            {131072.0f, 3.0f, 0.0f, 0.0f},  {1e8f, 0.0f, 0.0f, 0.0f},
                            {1e12f, 3.0f, 0.0f, 0.0f},      {1e30f, 0.0f, 0.0f, 0.0f}};
    // Each operation with its arguments after the position: the loops'
    // arguments constant, the seed (-1) the block's.
    struct Case {
        OpCode code;
        std::vector<float> arguments;
    };
    // With the two coordinates in front, these rows make 3, 6, 7 or 8 operands, the sizes that
    // addOperations handles. Noise has 2 + 1 = 3, the ridged multifractal 2 + 6 = 8.
    const Case cases[] = {{OpCode::Noise, {-1.0f}},
                          {OpCode::Fbm, {6.0f, 2.0f, 0.5f, -1.0f}},
                          {OpCode::NoiseGradient, {-1.0f}},
                          {OpCode::FbmGradient, {6.0f, 2.0f, 0.5f, -1.0f}},
                          {OpCode::BillowGradient, {4.0f, 2.0f, 0.5f, -1.0f}},
                          {OpCode::RidgedMultifractalGradient, {5.0f, 2.0f, 1.0f, 1.0f, 2.0f, -1.0f}},
                          {OpCode::HybridMultifractalGradient, {5.0f, 2.0f, 0.25f, 0.7f, -1.0f}},
                          {OpCode::Eroded, {5.0f, 2.0f, 0.5f, 0.8f, -1.0f}},
                          {OpCode::ErodedGradient, {5.0f, 2.0f, 0.5f, 0.8f, -1.0f}}};
    for (const Case& c : cases) {
        cpu::ProgramBuilder builder(3);
        std::vector<cpu::Operand> operands{builder.getInput(0), builder.getInput(1)};
        // The value -1 marks the seed, so no other argument in the table may be -1: it would be
        // wired to input 2 instead of becoming a constant.
        for (const float argument : c.arguments)
            operands.push_back(argument == -1.0f ? builder.getInput(2) : builder.addConstant(argument));
        const unsigned resultCount = cpu::getResultCount(c.code);
        const std::array<cpu::Operand, cpu::kMaxResults> outs = addOperations(builder, c.code, operands);
        // Only the leading operands are results of the operation, so the rest of the array is cut
        // off before finish.
        const cpu::Program program = builder.finish(std::vector<cpu::Operand>(outs.begin(), outs.begin() + resultCount));
        for (const Block& block : blocks) {
            float arguments[3][cpu::kBlockSize];
            for (std::size_t j = 0; j < cpu::kBlockSize; ++j) {
                // Divides by kBlockSize - 1 so that t reaches exactly 1 at the last point and both
                // ends of the range are hit.
                const float t = static_cast<float>(j) / static_cast<float>(cpu::kBlockSize - 1);
                arguments[0][j] = block.largest * (2.0f * t - 1.0f);
                // Runs the other way from x and along a curve, so that the two coordinates are not
                // tied together. For largest = 3 the points go from (-3, 3) through about (0, 1.5)
                // to (3, -3).
                arguments[1][j] = block.largest * (1.0f - 2.0f * t * t);
                arguments[2][j] = block.seed;
            }
            // A NaN counts as a stray point as well, since NaN != 0 is true. One point in the
            // middle is replaced and its neighbours stay within the block's range.
            if (block.strayX != 0.0f || block.strayY != 0.0f) {
                arguments[0][cpu::kBlockSize / 2] = block.strayX;
                arguments[1][cpu::kBlockSize / 2] = block.strayY;
            }
            for (const cpu::BlockRunnerVariant& variant : cpu::getBlockRunners()) {
                // Fresh for each variant, so that no result left by the previous one can pass for
                // this one's.
                std::vector<float> scratch(program.getSlotCount() * cpu::kBlockSize);
                for (std::size_t input = 0; input < 3; ++input)
                    std::copy(arguments[input], arguments[input] + cpu::kBlockSize,
                              scratch.begin() + program.getInputSlots()[input] * cpu::kBlockSize);
                variant.runner(program, scratch.data(), cpu::kBlockSize, cpu::kBlockSize);
                for (std::size_t j = 0; j < cpu::kBlockSize; ++j) {
                    float values[cpu::kMaxArguments] = {arguments[0][j], arguments[1][j]};
                    // Rebuilds the argument list in the order of the operands above: x, y, then
                    // the constants, with the block's seed wherever the table has -1.
                    for (std::size_t a = 0; a < c.arguments.size(); ++a)
                        values[2 + a] = c.arguments[a] == -1.0f ? arguments[2][j] : c.arguments[a];
                    float expected[cpu::kMaxResults];
                    cpu::evaluateOperation(c.code, values, expected);
                    // Compares only the results the operation has; the entries of `expected`
                    // beyond them are not initialised here.
                    for (unsigned r = 0; r < resultCount; ++r) {
                        const float computed = scratch[program.getResults()[r].index * cpu::kBlockSize + j];
                        ASSERT_TRUE(sameBitsOrBothNan(computed, expected[r]))
                            << variant.instructionSet << ", operation " << static_cast<int>(c.code) << ", result "
                            << r << " at " << values[0] << ", " << values[1] << " seed " << arguments[2][j];
                    }
                }
            }
        }
    }
}

} // namespace
