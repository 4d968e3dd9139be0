// A document keeps its heights across releases: the CPU evaluator's heights of
// every example, every compiling test document and a fixed set of random
// documents on a 64 x 64 grid, compared bit for bit with the heights kept in
// tests/data/golden/heights. scripts/refresh-golden-heights rewrites those,
// after a deliberate change of heights only.

#include "support/goldenheights.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The golden grid is 16 blocks of points: each thread takes several.
constexpr unsigned kThreads = 4;

TEST(GoldenHeights, EveryDocumentKeepsItsHeightsBitForBit)
{
    const std::vector<orvtest::GoldenDocument> corpus = orvtest::goldenCorpus();
    ASSERT_FALSE(corpus.empty());
    for (const orvtest::GoldenDocument& document : corpus) {
        std::vector<float> golden;
        if (!fs::exists(document.heightsPath) ||
            !orvtest::decodeHeights(orvtest::readText(document.heightsPath), golden)) {
            ADD_FAILURE() << document.name << ": no golden heights in " << document.heightsPath
                          << "; scripts/refresh-golden-heights writes them for a new document";
            continue;
        }
        const std::string text = orvtest::readText(document.documentPath);
        const orvtest::GoldenHeights computed = orvtest::computeGoldenHeights(text, 1);
        if (!computed.error.empty()) {
            ADD_FAILURE() << document.name << " is not evaluated any more: " << computed.error;
            continue;
        }
        const std::string difference = orvtest::describeDifference(golden, computed.heights);
        if (!difference.empty())
            ADD_FAILURE() << document.name << ", against its golden heights: " << difference;
        const std::string threadDifference =
            orvtest::describeDifference(computed.heights, orvtest::computeGoldenHeights(text, kThreads).heights);
        if (!threadDifference.empty())
            ADD_FAILURE() << document.name << " on " << kThreads << " threads, against one: " << threadDifference;
    }
}

// Every instruction set that this processor runs keeps the same heights, on
// one thread and on several.
TEST(GoldenHeights, EveryInstructionSetKeepsTheHeightsBitForBit)
{
    const std::vector<std::string> instructionSets = orv::cpu::Evaluator::getInstructionSets();
    ASSERT_EQ(instructionSets.back(), "baseline");
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus()) {
        std::vector<float> golden;
        if (!orvtest::decodeHeights(orvtest::readText(document.heightsPath), golden))
            continue; // the test above names it
        const std::string text = orvtest::readText(document.documentPath);
        for (const std::string& instructionSet : instructionSets) {
            for (const unsigned threads : {1u, kThreads}) {
                const orvtest::GoldenHeights computed = orvtest::computeGoldenHeights(text, threads, instructionSet);
                if (!computed.error.empty())
                    continue; // the test above names it
                const std::string difference = orvtest::describeDifference(golden, computed.heights);
                if (!difference.empty())
                    ADD_FAILURE() << document.name << " with " << instructionSet << " on " << threads
                                  << " threads, against its golden heights: " << difference;
            }
        }
    }
}

// A height file without its document means that a document which kept heights
// no longer compiles, or went without its heights going too.
TEST(GoldenHeights, EveryHeightFileHasItsDocument)
{
    std::set<std::string> kept;
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus())
        kept.insert(fs::path(document.heightsPath).lexically_normal().string());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ORV_TEST_DATA "/golden/heights")) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(kept.count(entry.path().lexically_normal().string()), 1u)
                << entry.path() << " belongs to no document that compiles";
        }
    }
}

float floatOfBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(GoldenHeights, ComparisonGoesByBits)
{
    const float nan = floatOfBits(0x7fc00000u);
    struct Case {
        float golden;
        float computed;
        bool same;
    };
    const Case cases[] = {
        {1.5f, 1.5f, true},
        {nan, nan, true},
        {nan, floatOfBits(0xffc00000u), false}, // the same NaN but for its sign
        {nan, floatOfBits(0x7fc00001u), false},
        {0.0f, -0.0f, false},
        {1.0f, std::nextafter(1.0f, 2.0f), false},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvtest::describeDifference({c.golden}, {c.computed}).empty(), c.same)
            << c.golden << " against " << c.computed;
    }
}

TEST(GoldenHeights, DifferenceNamesTheFirstSampleAndBothValues)
{
    std::vector<float> golden(64 * 64, 0.25f);
    std::vector<float> computed = golden;
    computed[2 * 64 + 3] = 0.5f;
    computed[10 * 64] = 0.75f;
    EXPECT_EQ(orvtest::describeDifference(golden, computed),
              "2 of 4096 heights differ; the first, sample 131 (column 3, row 2 from the bottom, position 0.21875, "
              "0.15625), is 0.5 (0x3f000000) instead of 0.25 (0x3e800000)");
    EXPECT_EQ(orvtest::describeDifference(golden, {}), "0 heights instead of 4096");
}

TEST(GoldenHeights, FilesHoldLittleEndianFloats)
{
    const std::vector<float> heights = {1.0f, -2.0f, floatOfBits(0x7fc00001u)};
    const std::string bytes = orvtest::encodeHeights(heights);
    EXPECT_EQ(bytes, std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0\x01\x00\xc0\x7f", 12));
    std::vector<float> decoded;
    ASSERT_TRUE(orvtest::decodeHeights(bytes, decoded));
    EXPECT_EQ(orvtest::encodeHeights(decoded), bytes);
    EXPECT_FALSE(orvtest::decodeHeights(bytes.substr(1), decoded));
}

} // namespace
