/*
 * Checks the CPU evaluator mostly by computing the same heights along two routes and demanding
 * identical bits. The routes differ in entry point (grid, list of positions, single point), thread
 * count, instruction set, constant or per-point arguments, and nested or flat documents; some
 * heights are also held against the noise functions called directly. Such a test typically
 * compiles a document through the shared helpers, fills the common test grid and compares with
 * sameBits. The others cover empty and oversized calls, evaluation in a forked child, the choice
 * of thread count, and the diagnostics given when a type is refused.
 */
#include "cputestdocuments.h"
#include "support/documentcases.h"
#include "support/cpuaffinity.h"
#include "support/documentgenerator.h"
#include "support/runorv.h"

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "orv.h"
#include "cpu/noise.h"
#include "model/module.h"
#include "model/moduletype.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace orv;
using orvtest::CompiledDocument;

// Bit for bit, so that NaN heights compare too.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first, so that memcmp never reads past the end of a shorter second
    // vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The == operator would accept 0 against -0 and reject a NaN against itself; comparing bytes does
// the reverse in both cases.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Returns the heights row by row, so column c of row r is at r * columns + c. A thread count of 0
// asks for all available threads.
std::vector<float> grid(const cpu::Evaluator& evaluator, const cpu::Grid& grid, unsigned threads)
{
    std::vector<float> out(grid.columns * grid.rows);
    evaluator.heightGrid(grid, out.data(), threads);
    return out;
}

// Not a multiple of the block size, so that the last block is short.
cpu::Grid testGrid()
{
    // The grid spans x from -3 to about 1.88 and y from -1.5 to 2.07, so both coordinates change
    // sign within it.
    cpu::Grid grid;
    grid.originX = -3.0f;
    grid.originY = -1.5f;
    grid.spacingX = 0.037f;
    grid.spacingY = 0.051f;
    // 133 * 71 is 9443 points. Both factors are odd, so no block size that is a power of two above
    // 1 divides the total.
    grid.columns = 133;
    grid.rows = 71;
    return grid;
}

// Every example and every test document that the compiler accepts.
std::vector<std::string> acceptedDocuments()
{
    std::vector<std::string> paths;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        // Documents that are meant to be refused are left out, so callers may assert that each
        // path returned here compiles.
        if (document.compiles())
            paths.push_back(document.documentPath());
    }
    return paths;
}

// One thread for the grid, three for the list and one call per point: all three entry points have
// to agree on every accepted document.
TEST(Evaluator, GridPositionsAndSinglePointsGiveTheSameBitsForEveryDocument)
{
    for (const std::string& path : acceptedDocuments()) {
        SCOPED_TRACE(path);
        const CompiledDocument document = orvtest::compileDocumentFile(path);
        ASSERT_TRUE(document.evaluator) << document.error;
        const cpu::Grid g = testGrid();
        const std::vector<float> heights = grid(*document.evaluator, g, 1);
        std::vector<cpu::Position> positions;
        std::vector<float> single;
        for (std::size_t r = 0; r < g.rows; ++r) {
            for (std::size_t c = 0; c < g.columns; ++c) {
                // The coordinate is computed from the index in float, as origin + index * spacing.
                // Adding the spacing up step by step would round differently and break the bit
                // comparison with the grid.
                const float x = g.originX + static_cast<float>(c) * g.spacingX;
                const float y = g.originY + static_cast<float>(r) * g.spacingY;
                positions.push_back({x, y});
                single.push_back(document.evaluator->height(x, y));
            }
        }
        std::vector<float> listed(positions.size());
        document.evaluator->heights(positions.data(), positions.size(), listed.data(), 3);
        EXPECT_TRUE(sameBits(heights, single));
        EXPECT_TRUE(sameBits(listed, single));
        // Needed besides the bit comparisons, since those also pass when every route yields the
        // same NaN or infinity.
        for (const float height : heights)
            ASSERT_TRUE(std::isfinite(height));
    }
}

TEST(Evaluator, ThreadCountsGiveTheSameBits)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    // The single-threaded grid is the reference; three threads, all threads and far more threads
    // than there is work must reproduce it.
    const std::vector<float> one = grid(*document.evaluator, testGrid(), 1);
    EXPECT_TRUE(sameBits(grid(*document.evaluator, testGrid(), 3), one));
    EXPECT_TRUE(sameBits(grid(*document.evaluator, testGrid(), 0), one));
    // More threads than blocks.
    EXPECT_TRUE(sameBits(grid(*document.evaluator, testGrid(), 1000), one));
}

// The heights of every instruction set's block loops and every thread count
// against the baseline loops on one thread: grids with a short last block,
// lists of positions and single points, on the examples, the test documents
// and generated documents.
TEST(Evaluator, EveryInstructionSetAndThreadCountGiveTheSameBits)
{
    const std::vector<std::string> instructionSets = cpu::Evaluator::getInstructionSets();
    // The list has to end with the baseline, which is the reference for everything below.
    ASSERT_EQ(instructionSets.back(), "baseline");
    std::vector<std::string> texts;
    for (const std::string& path : acceptedDocuments())
        texts.push_back(orvtest::readText(path));
    orvtest::DocumentGenerator generator(27);
    for (int i = 0; i < 150; ++i)
        texts.push_back(generator.generate());
    // Counts the documents that really compiled. Refused ones are skipped silently, so without the
    // check at the end the test could pass after comparing almost nothing.
    std::size_t evaluated = 0;
    for (const std::string& text : texts) {
        DiagnosticList diagnostics;
        // Read through Terrain instead of the document helpers, because those treat a text that
        // does not parse as a test failure, while here it is merely skipped.
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, diagnostics);
        const std::unique_ptr<cpu::Evaluator> compiled = terrain ? terrain->createEvaluator(diagnostics) : nullptr;
        if (!compiled)
            continue;
        ++evaluated;
        SCOPED_TRACE(text);
        cpu::Evaluator evaluator = *compiled;
        ASSERT_TRUE(evaluator.setInstructionSet("baseline"));
        // Computed once per document, before the instruction set changes. The loop then covers the
        // baseline as well, which checks its threaded runs against its own single-threaded one.
        const std::vector<float> expected = grid(evaluator, testGrid(), 1);
        const std::vector<cpu::Position> positions = {{-3.0f, 2.5f}, {0.1f, 0.2f}, {7.75f, -1.25f}};
        for (const std::string& instructionSet : instructionSets) {
            SCOPED_TRACE(instructionSet);
            // The choice is part of the evaluator's state and stays in force for all calls until
            // the next iteration, so it has to be set before the grid, the list and the single
            // points are evaluated.
            ASSERT_TRUE(evaluator.setInstructionSet(instructionSet));
            EXPECT_EQ(evaluator.getInstructionSet(), instructionSet);
            for (const unsigned threads : {1u, 3u, 0u})
                EXPECT_TRUE(sameBits(grid(evaluator, testGrid(), threads), expected)) << threads << " threads";
            // The list and the single points are compared with each other under the set in force;
            // three positions make a very short list.
            std::vector<float> listed(positions.size());
            evaluator.heights(positions.data(), positions.size(), listed.data());
            for (std::size_t index = 0; index < positions.size(); ++index)
                EXPECT_TRUE(sameBits(evaluator.height(positions[index].x, positions[index].y), listed[index]));
        }
    }
    EXPECT_GT(evaluated, 50u);
}

TEST(Evaluator, AnInstructionSetThatThisProcessorLacksChangesNothing)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    cpu::Evaluator evaluator = *document.evaluator;
    const std::string before = evaluator.getInstructionSet();
    // Names are matched exactly: an empty name, an unknown one, one in the wrong case and one with
    // a trailing blank are all refused with false, and the earlier choice stays.
    for (const char* name : {"", "sse9", "AVX2", "avx2 "}) {
        EXPECT_FALSE(evaluator.setInstructionSet(name)) << name;
        EXPECT_EQ(evaluator.getInstructionSet(), before);
    }
    // A copy keeps its own choice.
    cpu::Evaluator copy = evaluator;
    ASSERT_TRUE(copy.setInstructionSet("baseline"));
    EXPECT_EQ(evaluator.getInstructionSet(), before);
}

TEST(Evaluator, TopDownRowsAreBottomUpRowsReversed)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/ridges.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    cpu::Grid g = testGrid();
    const std::vector<float> bottomUp = grid(*document.evaluator, g, 2);
    // Only the row order changes between the two calls, with origin and spacing as before, so the
    // same points are evaluated and just their rows land elsewhere in the buffer.
    g.rowOrder = cpu::RowOrder::TopDown;
    const std::vector<float> topDown = grid(*document.evaluator, g, 2);
    // Row r from the top is row rows - 1 - r from the bottom: with 71 rows, row 0 pairs with row
    // 70 and row 35 with itself.
    for (std::size_t r = 0; r < g.rows; ++r) {
        for (std::size_t c = 0; c < g.columns; ++c)
            ASSERT_TRUE(sameBits(topDown[r * g.columns + c], bottomUp[(g.rows - 1 - r) * g.columns + c]));
    }
    // Row 0 bottom up is the lowest y.
    EXPECT_TRUE(sameBits(bottomUp[5], document.evaluator->height(g.originX + 5.0f * g.spacingX, g.originY)));
}

// The threads of a process do not survive fork(): a child of a program that
// evaluated on several threads evaluates all the same, with the same bits.
TEST(Evaluator, AChildForkedAfterThreadedCallsEvaluates)
{
#ifdef ORV_SANITIZED
    // Under clang 14's AddressSanitizer a child forked from this threaded
    // process has hung on a loaded machine, where the normal build's child
    // does not: the sanitizer's runtime, whose allocator takes no locks
    // across a fork there, is no place to check fork safety.
    GTEST_SKIP() << "fork of a threaded process under AddressSanitizer";
#endif
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    const std::vector<float> expected = grid(*document.evaluator, testGrid(), 1);
    // This call has to come before the fork: it makes the parent evaluate on several threads,
    // which is the situation the child inherits.
    ASSERT_TRUE(sameBits(grid(*document.evaluator, testGrid(), 0), expected));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child uses no test assertions and reports through its exit status alone, since a failure
    // recorded in its copy of the process would never reach the parent.
    if (child == 0) {
        bool same = true;
        // Starts with all threads, the case most exposed to threads lost in the fork, and returns
        // to it after a single-threaded call. After a first mismatch the remaining grids are not
        // computed.
        for (const unsigned threads : {0u, 4u, 1u, 0u})
            same = same && sameBits(grid(*document.evaluator, testGrid(), threads), expected);
        // _exit skips exit handlers and the flushing of inherited output buffers, and keeps the
        // child from returning into the test runner and running the remaining tests a second time.
        _exit(same ? 0 : 1);
    }
    // A child that hangs fails the test instead of holding up the run.
    int status = 0;
    pid_t ended = 0;
    // 3000 polls of 10 ms make the 30 s limit. With WNOHANG, waitpid returns 0 while the child
    // still runs, its process id once it has ended and -1 on an error, which also ends the loop.
    for (int wait = 0; wait < 3000 && ended == 0; ++wait) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        // A blocking wait is fine after SIGKILL and collects the child, so that no zombie process
        // is left behind.
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish in 30 s";
    }
    // Reached with a nonzero result only; this tells an ended child from a failed waitpid, whose
    // status would mean nothing.
    ASSERT_EQ(ended, child);
    // WIFEXITED is tested first because the exit status is meaningful only after a normal exit. A
    // child that died from a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's heights differ";
    // The parent's threads still serve.
    EXPECT_TRUE(sameBits(grid(*document.evaluator, testGrid(), 0), expected));
}

TEST(Evaluator, ComputesTheNoiseFunctionsOfTheDocument)
{
    // The block loops against the functions called point by point.
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    const cpu::Grid g = testGrid();
    const std::vector<float> heights = grid(*document.evaluator, g, 2);
    for (std::size_t r = 0; r < g.rows; ++r) {
        for (std::size_t c = 0; c < g.columns; ++c) {
            const float x = g.originX + static_cast<float>(c) * g.spacingX;
            const float y = g.originY + static_cast<float>(r) * g.spacingY;
            // The arguments and the factor 0.25 repeat the settings of the terrain example, so
            // changing that example means changing this expression too. Float addition and
            // multiplication round, so the order of the operations matters as well.
            const float expected = cpu::fbm2d(x, y, 6.0f, 2.0f, 0.45f, 0.0f) +
                                   cpu::ridgedMultifractal(x, y, 10.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f) * 0.25f;
            ASSERT_TRUE(sameBits(heights[r * g.columns + c], expected)) << r << ", " << c;
        }
    }
}

// The fractals take one loop over the whole block when octaves, lacunarity
// and h are constants, and a loop per point otherwise: both give the same
// bits. Here the per-point arguments are the constants plus d.x * 0.
struct FractalCase {
    const char* type;
    // The one input that is a constant in the first document and computed per point in the second;
    // the other inputs keep their defaults in both.
    const char* perPointInput;
    // Kept as JSON text, because it is pasted both as the input itself and as the second operand
    // of the addition, so both documents read the same number.
    const char* value;
};

TEST(Evaluator, FractalsGiveTheSameBitsWithArgumentsPerPoint)
{
    const FractalCase cases[] = {
        {"fbm2", "octaves", "5"},
        {"fbm2", "lacunarity", "2.5"},
        {"fbm2", "gain", "0.6"},
        {"ridgedmultifractal", "octaves", "7"},
        {"ridgedmultifractal", "h", "0.8"},
        {"ridgedmultifractal", "gain", "3"},
        {"hybridmultifractal", "octaves", "6"},
        {"hybridmultifractal", "lacunarity", "1.9"},
        {"hybridmultifractal", "offset", "0.4"},
        {"noise2", "seed", "5"},
    };
    for (const FractalCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.perPointInput);
        // For negative x the product is -0, but adding the nonzero value still gives exactly that
        // value, so "v" carries the same bits as the constant at every point.
        const std::string zero = R"({"name": "z", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": 0}},
            {"name": "v", "type": "add1", "inputs": {"lhs": "z.result", "rhs": )" +
                                 std::string(c.value) + "}}, ";
        // The text stops right before the input's value. Appending 5}} gives the constant
        // document, and appending "v.result"}} gives the per-point one, so the two differ in
        // nothing else.
        const std::string module = R"({"name": "f", "type": ")" + std::string(c.type) +
                                   R"(", "inputs": {"pos": "inputs.pos", ")" + c.perPointInput + "\": ";
        const CompiledDocument constant =
            orvtest::compileDocumentText(orvtest::singleTypeDocument(module + c.value + "}}", "f.result"));
        const CompiledDocument perPoint = orvtest::compileDocumentText(
            orvtest::singleTypeDocument(zero + module + "\"v.result\"}}", "f.result"));
        ASSERT_TRUE(constant.evaluator && perPoint.evaluator);
        EXPECT_TRUE(sameBits(grid(*constant.evaluator, testGrid(), 1), grid(*perPoint.evaluator, testGrid(), 1)));
    }
}

// The later noises: the block loops, a loop per point (an argument that
// differs between points) and constants folded all give the bits of the
// functions called point by point.
struct LaterNoiseCase {
    // Shown in failure traces and also compared below to pick out the noise3 case, so renaming
    // that label changes what the test runs.
    const char* label;
    /// The module "f" and what it needs, its position at "P" (replaced).
    const char* modules;
    // The port used as the document's height; cases on vector results split them with a demux
    // module first.
    const char* height;
    // A plain function pointer, so the lambdas in the table cannot capture. Each writes out the
    // arguments its JSON sets, with 0.7 where the text has J, and the defaults for the rest.
    float (*expected)(float x, float y);
};

TEST(Evaluator, LaterNoisesGiveTheirFunctionsBitsInBlocksPerPointAndFolded)
{
    const LaterNoiseCase cases[] = {
        {"cellular2 f1", R"({"name": "f", "type": "cellular2", "inputs": {"pos": P, "seed": 5, "jitter": J}})", "f.f1",
         [](float x, float y) { return cpu::cellular2d(x, y, 0.7f, 5.0f).f1; }},
        {"cellular2 f2", R"({"name": "f", "type": "cellular2", "inputs": {"pos": P, "seed": 5, "jitter": J}})", "f.f2",
         [](float x, float y) { return cpu::cellular2d(x, y, 0.7f, 5.0f).f2; }},
        {"noise3",
         R"({"name": "l", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": J}},
            {"name": "f", "type": "noise3", "inputs": {"pos": "l.m", "seed": 2}})",
         "f.result", [](float x, float y) { return cpu::snoise3d(x, y, 0.7f, 2.0f); }},
        {"billow2", R"({"name": "f", "type": "billow2", "inputs": {"pos": P, "seed": 1, "octaves": 5, "gain": J}})",
         "f.result", [](float x, float y) { return cpu::billow2d(x, y, 5.0f, 2.0f, 0.7f, 1.0f); }},
        {"turbulence2",
         R"({"name": "f", "type": "turbulence2", "inputs": {"pos": P, "seed": 1, "octaves": 5, "gain": J}})",
         "f.result", [](float x, float y) { return cpu::turbulence2d(x, y, 5.0f, 2.0f, 0.7f, 1.0f); }},
        {"erodedfbm2",
         R"({"name": "f", "type": "erodedfbm2", "inputs": {"pos": P, "seed": 1, "octaves": 5, "strength": J}})",
         "f.result", [](float x, float y) { return cpu::erodedFbm2d(x, y, 5.0f, 2.0f, 0.5f, 0.7f, 1.0f); }},
        {"erodedfbm2 of a gain that may vary",
         R"({"name": "f", "type": "erodedfbm2", "inputs": {"pos": P, "seed": 1, "octaves": 5, "gain": J}})",
         "f.result", [](float x, float y) { return cpu::erodedFbm2d(x, y, 5.0f, 2.0f, 0.7f, 1.0f, 1.0f); }},
        {"warp2 x",
         R"({"name": "f", "type": "warp2", "inputs": {"pos": P, "seed": 3, "octaves": 4, "gain": J, "amount": 0.5}},
            {"name": "w", "type": "demux2", "inputs": {"m": "f.result"}})",
         "w.x", [](float x, float y) { return cpu::warp2dX(x, y, 4.0f, 2.0f, 0.7f, 0.5f, 3.0f); }},
        {"warp2 y",
         R"({"name": "f", "type": "warp2", "inputs": {"pos": P, "seed": 3, "octaves": 4, "gain": J, "amount": 0.5}},
            {"name": "w", "type": "demux2", "inputs": {"m": "f.result"}})",
         "w.y", [](float x, float y) { return cpu::warp2dY(x, y, 4.0f, 2.0f, 0.7f, 0.5f, 3.0f); }},
    };
    // J: 0.7 as a constant, or as one computed per point (d.x * 0 + 0.7).
    const std::string perPoint = R"({"name": "z", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": 0}},
        {"name": "j", "type": "add1", "inputs": {"lhs": "z.result", "rhs": 0.7}}, )";
    // Fills the holes in a copy of the module text and wraps the result in a document. Since the
    // same template serves every variant, the compared documents differ only in position and
    // jitter text.
    const auto document = [](std::string modules, const std::string& position, const std::string& jitter,
                             const char* height) {
        for (const auto& [hole, text] : {std::pair<std::string, std::string>{"P", position}, {"J", jitter}}) {
            // Searching for the colon and blank before the letter keeps a P or J inside a name
            // from being replaced; the letter itself is two characters after the match. The search
            // restarts from the beginning each time, so it ends only because no replacement text
            // starts with its own hole letter.
            for (std::size_t at = modules.find(": " + hole); at != std::string::npos; at = modules.find(": " + hole))
                modules.replace(at + 2, 1, text);
        }
        return orvtest::singleTypeDocument(modules, height);
    };
    const cpu::Grid g = testGrid();
    for (const LaterNoiseCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CompiledDocument blocks = orvtest::compileDocumentText(document(c.modules, "\"inputs.pos\"", "0.7", c.height));
        // The modules "z" and "j" are put in front, and J becomes a reference to "j.result", which
        // depends on d.x and so counts as differing between points.
        const CompiledDocument points =
            orvtest::compileDocumentText(document(perPoint + c.modules, "\"inputs.pos\"", "\"j.result\"", c.height));
        ASSERT_TRUE(blocks.evaluator && points.evaluator) << blocks.error << points.error;
        const std::vector<float> heights = grid(*blocks.evaluator, g, 1);
        EXPECT_TRUE(sameBits(heights, grid(*points.evaluator, g, 1)));
        // Every seventh row, 11 of the 71, is compared with the direct function calls. The two
        // evaluator routes have already been compared over the whole grid.
        for (std::size_t r = 0; r < g.rows; r += 7) {
            for (std::size_t k = 0; k < g.columns; ++k) {
                const float x = g.originX + static_cast<float>(k) * g.spacingX;
                const float y = g.originY + static_cast<float>(r) * g.spacingY;
                ASSERT_TRUE(sameBits(heights[r * g.columns + k], c.expected(x, y))) << r << ", " << k;
            }
        }
        // Noise3's position is the grid's own; the others fold at a constant one.
        if (std::string(c.label) == "noise3")
            continue;
        const CompiledDocument folded = orvtest::compileDocumentText(document(c.modules, "[-1.3, 0.45]", "0.7", c.height));
        ASSERT_TRUE(folded.evaluator) << folded.error;
        // The point passed to height() has no influence, since the position is fixed in the
        // document; the expected value is therefore taken at (-1.3, 0.45) and not at the origin.
        EXPECT_TRUE(sameBits(folded.evaluator->height(0.0f, 0.0f), c.expected(-1.3f, 0.45f)));
    }
}

TEST(Evaluator, OctavesThatDifferBetweenPointsCountPerPoint)
{
    // From -2 to 6 octaves across the grid.
    const CompiledDocument document = orvtest::compileDocumentText(orvtest::singleTypeDocument(
        R"({"name": "o", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": 2.5}},
           {"name": "f", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "octaves": "o.result"}})",
        "f.result"));
    ASSERT_TRUE(document.evaluator) << document.error;
    // Times 2.5, these give about -2, 0.25, 1.25, 3.25 and 6 octaves, so negative and fractional
    // counts are covered besides a whole one.
    for (const float x : {-0.8f, 0.1f, 0.5f, 1.3f, 2.4f}) {
        // The octave count is formed by the same float product as in the module "o"; a rounded or
        // retyped count could differ in its last bits.
        EXPECT_TRUE(sameBits(document.evaluator->height(x, 0.3f),
                             cpu::ridgedMultifractal(x, 0.3f, x * 2.5f, 2.0f, 1.0f, 1.0f, 2.0f, 0.0f)));
    }
}

TEST(Evaluator, CompositesUsedTwiceAndNestedComputeTheirFlatGraph)
{
    const struct {
        // A path whose first directory selects the root it is resolved against further down.
        const char* nested;
        // The same computation written out in a single type without composites. It has to be kept
        // in step with the nested document by hand.
        std::string flat;
    } cases[] = {
        {"/examples/hills.orv.json",
         orvtest::singleTypeDocument(
             R"({"name": "n1", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 1}},
                {"name": "r1", "type": "smoothstep", "inputs": {"value": "n1.result", "minedge": -1, "maxedge": 1}},
                {"name": "dense", "type": "scale2", "inputs": {"v": "inputs.pos", "scalar": 4}},
                {"name": "n2", "type": "noise2", "inputs": {"pos": "dense.result", "seed": 2}},
                {"name": "r2", "type": "smoothstep", "inputs": {"value": "n2.result", "minedge": -1, "maxedge": 1}},
                {"name": "lowered", "type": "mul1", "inputs": {"lhs": "r2.result", "rhs": 0.25}},
                {"name": "sum", "type": "add1", "inputs": {"lhs": "r1.result", "rhs": "lowered.result"}})",
             "sum.result")},
        {"/documents/nested_composites.orv.json",
         orvtest::singleTypeDocument(
             R"({"name": "a", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 7}},
                {"name": "b", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 7}},
                {"name": "s", "type": "max", "inputs": {"a": "a.result", "b": "b.result"}})",
             "s.result")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nested);
        // rfind with position 0 tests for a prefix. The 9 is the length of "/examples", which is
        // dropped because ORV_EXAMPLES already names that directory: "/examples/hills.orv.json"
        // becomes ORV_EXAMPLES + "/hills.orv.json".
        const std::string path = std::string(c.nested).rfind("/examples", 0) == 0
                                     ? std::string(ORV_EXAMPLES) + (c.nested + 9)
                                     : std::string(ORV_TEST_DATA) + c.nested;
        const CompiledDocument nested = orvtest::compileDocumentFile(path);
        const CompiledDocument flat = orvtest::compileDocumentText(c.flat);
        ASSERT_TRUE(nested.evaluator && flat.evaluator) << nested.error << flat.error;
        EXPECT_TRUE(sameBits(grid(*nested.evaluator, testGrid(), 2), grid(*flat.evaluator, testGrid(), 2)));
    }
}

TEST(Evaluator, AHeightThatIsAConstantFillsTheGrid)
{
    const CompiledDocument document = orvtest::compileDocumentText(orvtest::singleTypeDocument(
        R"({"name": "n", "type": "noise2", "inputs": {"pos": [0.5, 0.25]}},
           {"name": "m", "type": "mul1", "inputs": {"lhs": "n.result", "rhs": 4}})",
        "m.result"));
    ASSERT_TRUE(document.evaluator) << document.error;
    // Noise at a constant position times a constant folds completely, leaving no operation to run.
    // The evaluator must still write the constant to every point, which the loop below checks.
    EXPECT_EQ(document.evaluator->getOperationCount(), 0u);
    // The document gives no seed, so the direct call passes the default, 0.
    const float expected = cpu::snoise(0.5f, 0.25f, 0.0f) * 4.0f;
    for (const float height : grid(*document.evaluator, testGrid(), 2))
        ASSERT_TRUE(sameBits(height, expected));
    EXPECT_TRUE(sameBits(document.evaluator->height(1.0f, 2.0f), expected));
}

TEST(Evaluator, AnEmptyGridOrListWritesNothing)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/fbm.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    // A single float serves as the output buffer, so any write to its first element by an empty
    // call would show.
    float untouched = 42.0f;
    cpu::Grid g = testGrid();
    g.rows = 0;
    document.evaluator->heightGrid(g, &untouched, 4);
    // With a count of 0 the positions may be null.
    document.evaluator->heights(nullptr, 0, &untouched, 4);
    EXPECT_EQ(untouched, 42.0f);
}

TEST(Evaluator, AGridBeyondAnyBufferIsAnExceptionNotAnAbort)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/fbm.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    float untouched = 42.0f;
    cpu::Grid g = testGrid();
    // With a 64-bit size_t, 2^40 * 2^40 wraps around to 0, so a plain product would make this grid
    // look empty. The size has to be checked without relying on that product.
    g.columns = std::size_t(1) << 40;
    g.rows = std::size_t(1) << 40;
    // The buffer holds just one float, so the exception must come before anything is written.
    EXPECT_THROW(document.evaluator->heightGrid(g, &untouched, 1), std::length_error);
    EXPECT_EQ(untouched, 42.0f);
}

TEST(Evaluator, TheThreadCountIsWhatACallRunsOn)
{
    // 100000 points are enough blocks to occupy all three threads asked for; the two calls after
    // it are limited by the work and not by the request.
    EXPECT_EQ(cpu::Evaluator::getThreadCount(100000, 3), 3u);
    // One block of points is one thread's work, whatever was asked.
    EXPECT_EQ(cpu::Evaluator::getThreadCount(10, 8), 1u);
    EXPECT_EQ(cpu::Evaluator::getThreadCount(0, 8), 1u);
    // "All threads" under a one-CPU affinity, as under taskset -c 0, is one.
    int cpus = 0;
    {
        // The confinement lasts for this scope only, and the comparison after it relies on the
        // original affinity being back.
        const orvtest::ConfinedToOneCpu oneCpu;
        ASSERT_TRUE(oneCpu.isConfined());
        // Counts the CPUs allowed before the confinement, so the last line can say that 0 threads
        // means exactly that many, subject to the same limit by work.
        cpus = CPU_COUNT(&oneCpu.getBefore());
        EXPECT_EQ(cpu::Evaluator::getThreadCount(1 << 20, 0), 1u);
    }
    EXPECT_EQ(cpu::Evaluator::getThreadCount(1 << 20, 0), cpu::Evaluator::getThreadCount(1 << 20, cpus));
}

TEST(Evaluator, RefusesWhatItCannotCompileWithTheReason)
{
    // A primitive type without a built-in identity. Its ports are two and one wide on the input
    // side and one and three wide on the output side, which lets one module provide both fitting
    // and unfitting links.
    ModuleType unknown("unknown", ModuleType::Kind::Primitive);
    unknown.addInput("pos", SignalType(2));
    unknown.addInput("scalar", SignalType(1));
    unknown.addOutput("result", SignalType(1));
    unknown.addOutput("vector", SignalType(3));
    Module module(unknown, "m");

    struct Refusal {
        const InputLink* position;
        const OutputLink* height;
        const char* reason;
    };
    // The first row has the right widths and fails for want of an implementation; the second
    // offers a one-wide position and the third a three-wide height.
    const Refusal refusals[] = {
        {module.getInput(0u), module.getOutput(0u), "No CPU implementation for module \"m\" of type \"unknown\""},
        {module.getInput(1u), module.getOutput(0u), "does not have dimension 2"},
        {module.getInput(0u), module.getOutput(1u), "does not have dimension 1"},
    };
    for (const Refusal& refusal : refusals) {
        // One error, the whole reason in it, and nothing on standard error.
        DiagnosticList diagnostics;
        EXPECT_FALSE(cpu::Evaluator::create(*refusal.position, *refusal.height, diagnostics));
        // Exactly one message is expected. The last two rows also lack an implementation, so the
        // width check has to end the attempt before that is reported as well.
        ASSERT_EQ(diagnostics.get().size(), 1u) << refusal.reason;
        const Diagnostic& error = diagnostics.get()[0];
        EXPECT_EQ(error.severity, Severity::Error);
        EXPECT_EQ(error.text.rfind("Error: ", 0), 0u) << error.text;
        EXPECT_NE(error.text.find(refusal.reason), std::string::npos) << error.text;
        EXPECT_EQ(error.text.back(), '\n');
    }
}

TEST(Evaluator, RefusesABuiltinWithOtherPorts)
{
    // Carries the real Add1 identity, but its lhs is two wide. Input 0 therefore passes as a
    // position and output 0 as a height, leaving the comparison with the catalogue's ports as the
    // only ground for refusal.
    ModuleType impostor("add1", BuiltinType::Add1, "");
    impostor.addInput("lhs", SignalType(2));
    impostor.addInput("rhs", SignalType(1));
    impostor.addOutput("result", SignalType(1));
    Module module(impostor, "m");
    DiagnosticList diagnostics;
    EXPECT_FALSE(cpu::Evaluator::create(*module.getInput(0u), *module.getOutput(0u), diagnostics));
    ASSERT_EQ(diagnostics.get().size(), 1u);
    EXPECT_NE(diagnostics.get()[0].text.find("are not those of the built-in type"), std::string::npos)
        << diagnostics.get()[0].text;

    // The implementation follows the identity, not the name: a primitive
    // type without one (a name outside the catalogue) has none.
    ModuleType namesake("noise9", ModuleType::Kind::Primitive);
    // These widths suit a position and a height, so the missing identity is the one thing left to
    // refuse.
    namesake.addInput("pos", SignalType(2));
    namesake.addInput("seed", SignalType(1));
    namesake.addOutput("result", SignalType(1));
    Module other(namesake, "n");
    DiagnosticList refused;
    EXPECT_FALSE(cpu::Evaluator::create(*other.getInput(0u), *other.getOutput(0u), refused));
    ASSERT_EQ(refused.get().size(), 1u);
    EXPECT_NE(refused.get()[0].text.find("No CPU implementation"), std::string::npos) << refused.get()[0].text;
}

} // namespace
