// `orv --render`: the command line's way to the renderer, for every target.

#include "support/documentcases.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orvtest::RunResult;

std::vector<float> readFloats(const std::string& path)
{
    const std::string bytes = orvtest::readText(path);
    std::vector<float> heights(bytes.size() / sizeof(float));
    std::memcpy(heights.data(), bytes.data(), heights.size() * sizeof(float));
    return heights;
}

TEST(RenderOption, WritesTheGridItIsAskedFor)
{
    const std::string output = orvtest::writeTempFile("", ".f32");
    const RunResult result = orvtest::runOrv({"--render", output, "--size", "8", "--origin", "-3", "2.5", "--extent",
                                              "40", ORV_EXAMPLES "/terrain.orv.json"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Renderer: ", 0), 0u) << result.err;
    EXPECT_EQ(readFloats(output).size(), 64u);
    std::remove(output.c_str());
}

TEST(RenderOption, RefusesWhatItCannotWrite)
{
    const RunResult result = orvtest::runOrv({"--render", "/tmp/terrain.bmp", ORV_EXAMPLES "/terrain.orv.json"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Error: "), std::string::npos) << result.err;
}

// The heights of a 64 x 64 grid over 100 x 100 that `orv --render` computes for
// the document at `path` with `options`; empty after a failure.
std::vector<float> renderGrid(const std::string& path, std::vector<std::string> options)
{
    const std::string output = orvtest::writeTempFile("", ".f32");
    for (const std::string argument : {"--render", output.c_str(), "--size", "64", "--extent", "100", path.c_str()})
        options.push_back(argument);
    const RunResult result = orvtest::runOrv(options);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<float> heights = readFloats(output);
    std::remove(output.c_str());
    EXPECT_EQ(heights.size(), 64u * 64u);
    return heights;
}

// The largest difference of `heights` from `reference`, as a part of the
// range of `reference`.
double worstRelativeDifference(const std::vector<float>& reference, const std::vector<float>& heights)
{
    const auto [low, high] = std::minmax_element(reference.begin(), reference.end());
    const double range = std::max(1e-30, static_cast<double>(*high) - *low);
    double worst = 0;
    for (std::size_t index = 0; index < std::min(reference.size(), heights.size()); ++index)
        worst = std::max(worst, std::fabs(static_cast<double>(heights[index]) - reference[index]));
    return worst / range;
}

// The targets spell the text differently and compute the same heights; so do
// the emissions, which only move the types' graphs into functions.
TEST(RenderOption, EveryTargetAndEmissionRendersTheSameHeights)
{
    double worstOfEmissions = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        SCOPED_TRACE(document.name);
        std::vector<float> reference;
        for (const std::string target : {"glsl", "glsl330", "glsl450", "es300"}) {
            const std::vector<float> inlined = renderGrid(document.documentPath(), {"--target", target});
            ASSERT_EQ(inlined.size(), 64u * 64u);
            if (reference.empty())
                reference = inlined;
            EXPECT_LE(worstRelativeDifference(reference, inlined), 1e-6) << target;
            const std::vector<float> functions =
                renderGrid(document.documentPath(), {"--target", target, "--emit", "functions"});
            const double difference = worstRelativeDifference(inlined, functions);
            EXPECT_LE(difference, 1e-6) << target << " --emit functions";
            worstOfEmissions = std::max(worstOfEmissions, difference);
        }
    }
    // llvmpipe computes the same heights bit for bit; another driver may
    // contract operations differently across a call.
    RecordProperty("worstDifferenceOfEmissions", std::to_string(worstOfEmissions));
}

} // namespace
