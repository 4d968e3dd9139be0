// Several callers evaluating at once, on evaluators of their own and on one
// they share, each asking for threads of its own: what ThreadSanitizer runs
// (scripts/test-threads). Every caller gets the heights of a serial run.

#include "cputestdocuments.h"

#include "cpu/evaluator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orv;
using orvtest::CompiledDocument;

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A few dozen blocks, the last one short: enough for every thread to take
// some, small enough for a run under ThreadSanitizer.
cpu::Grid testGrid()
{
    cpu::Grid grid;
    grid.originX = -2.0f;
    grid.originY = 0.5f;
    grid.spacingX = 0.043f;
    grid.spacingY = 0.029f;
    grid.columns = 97;
    grid.rows = 83;
    return grid;
}

std::vector<cpu::Position> testPositions()
{
    std::vector<cpu::Position> positions;
    for (std::size_t k = 0; k < 3001; ++k)
        positions.push_back({static_cast<float>(k % 61) * 0.07f - 1.0f, static_cast<float>(k / 61) * 0.05f});
    return positions;
}

// What one caller computes: a grid and a list of positions.
struct Heights {
    std::vector<float> grid;
    std::vector<float> listed;
};

Heights evaluate(const cpu::Evaluator& evaluator, unsigned threads)
{
    const cpu::Grid grid = testGrid();
    const std::vector<cpu::Position> positions = testPositions();
    Heights heights;
    heights.grid.resize(grid.columns * grid.rows);
    heights.listed.resize(positions.size());
    evaluator.heightGrid(grid, heights.grid.data(), threads);
    evaluator.heights(positions.data(), positions.size(), heights.listed.data(), threads);
    return heights;
}

// Caller k asks for threads(k) threads; all of them start together and
// their results are compared with serial runs once every caller is done.
template <typename EvaluatorOf, typename ThreadsOf>
void expectSerialHeightsFromConcurrentCallers(std::size_t callers, const EvaluatorOf& evaluatorOf,
                                              const ThreadsOf& threadsOf)
{
    std::vector<Heights> results(callers);
    std::vector<std::thread> running;
    for (std::size_t k = 0; k < callers; ++k)
        running.emplace_back([&, k] { results[k] = evaluate(evaluatorOf(k), threadsOf(k)); });
    for (std::thread& caller : running)
        caller.join();
    for (std::size_t k = 0; k < callers; ++k) {
        const Heights serial = evaluate(evaluatorOf(k), 1);
        EXPECT_TRUE(sameBits(results[k].grid, serial.grid)) << "caller " << k;
        EXPECT_TRUE(sameBits(results[k].listed, serial.listed)) << "caller " << k;
    }
}

std::vector<CompiledDocument> compileExamples()
{
    std::vector<CompiledDocument> documents;
    for (const char* name : {"terrain", "fbm", "ridges", "mountains", "warp", "hills"}) {
        documents.push_back(orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/" + name + ".orv.json"));
        EXPECT_TRUE(documents.back().evaluator) << name << ": " << documents.back().error;
    }
    return documents;
}

// The first calls of a process, each caller asking for more threads than the
// one before, so that the threads behind them are made while other callers
// use them.
TEST(EvaluatorConcurrency, CallersOfDifferentEvaluatorsWithDifferentThreadCounts)
{
    const std::vector<CompiledDocument> documents = compileExamples();
    ASSERT_FALSE(HasFailure());
    expectSerialHeightsFromConcurrentCallers(
        8, [&](std::size_t k) -> const cpu::Evaluator& { return *documents[k % documents.size()].evaluator; },
        [](std::size_t k) { return static_cast<unsigned>(k + 2); });
}

TEST(EvaluatorConcurrency, CallersOfOneEvaluator)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/warp.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    // One thread, several, all the process may use, more than blocks.
    const unsigned threadCounts[] = {1, 2, 0, 5, 1000, 3};
    expectSerialHeightsFromConcurrentCallers(
        6, [&](std::size_t) -> const cpu::Evaluator& { return *document.evaluator; },
        [&](std::size_t k) { return threadCounts[k]; });
}

TEST(EvaluatorConcurrency, SinglePointsFromSeveralThreads)
{
    const CompiledDocument document = orvtest::compileDocumentFile(std::string(ORV_EXAMPLES) + "/terrain.orv.json");
    ASSERT_TRUE(document.evaluator) << document.error;
    const std::vector<cpu::Position> positions = testPositions();
    std::vector<std::vector<float>> results(4, std::vector<float>(positions.size()));
    std::vector<std::thread> running;
    for (std::vector<float>& result : results) {
        running.emplace_back([&] {
            for (std::size_t k = 0; k < positions.size(); ++k)
                result[k] = document.evaluator->height(positions[k].x, positions[k].y);
        });
    }
    for (std::thread& caller : running)
        caller.join();
    std::vector<float> serial(positions.size());
    document.evaluator->heights(positions.data(), positions.size(), serial.data(), 1);
    for (const std::vector<float>& result : results)
        EXPECT_TRUE(sameBits(result, serial));
}

} // namespace
