// `orv --render`: the command line's way to the renderer, for every target.

#include "support/documentcases.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

std::vector<orvtest::DocumentCase> compilingDocuments()
{
    std::vector<orvtest::DocumentCase> documents = orvtest::allDocumentCases();
    documents.erase(std::remove_if(documents.begin(), documents.end(),
                                   [](const orvtest::DocumentCase& document) { return !document.compiles(); }),
                    documents.end());
    return documents;
}

// One case per document, so that ctest runs the documents side by side: each
// renders eight times, which takes seconds under the sanitizers.
class EveryTargetAndEmission : public testing::TestWithParam<orvtest::DocumentCase> {};

// The targets spell the text differently and compute the same heights; so do
// the emissions, which only move the types' graphs into functions.
TEST_P(EveryTargetAndEmission, RendersTheSameHeights)
{
    const orvtest::DocumentCase& document = GetParam();
    double worstOfEmissions = 0;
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
    // llvmpipe computes the same heights bit for bit; another driver may
    // contract operations differently across a call.
    RecordProperty("worstDifferenceOfEmissions", std::to_string(worstOfEmissions));
}

INSTANTIATE_TEST_SUITE_P(RenderOption, EveryTargetAndEmission, testing::ValuesIn(compilingDocuments()),
                         [](const testing::TestParamInfo<orvtest::DocumentCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return (info.param.directory == ORV_EXAMPLES ? "example_" : "") + name;
                         });

} // namespace

namespace {

TEST(RenderOption, CpuDeviceAndTheFallbackWithoutOpenGl)
{
    const std::string gpuFile = orvtest::writeTempFile("", ".f32");
    const std::string cpuFile = orvtest::writeTempFile("", ".f32");
    const std::string fallbackFile = orvtest::writeTempFile("", ".f32");
    const std::vector<std::string> grid = {"--size", "32", "--extent", "3", ORV_EXAMPLES "/terrain.orv.json"};
    const auto withGrid = [&grid](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), grid.begin(), grid.end());
        return arguments;
    };
    ASSERT_EQ(orvtest::runOrv(withGrid({"--render", gpuFile})).status, 0);
    const RunResult cpu = orvtest::runOrv(withGrid({"--render", cpuFile, "--device", "cpu"}));
    EXPECT_EQ(cpu.status, 0) << cpu.err;
    EXPECT_EQ(cpu.err.rfind("Evaluator: CPU (", 0), 0u) << cpu.err;
    // No EGL vendor to load: the heights come from the CPU, with a note.
    std::string command = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " +
                          orvtest::shellQuoted(orvtest::orvBinary()) + " --render " +
                          orvtest::shellQuoted(fallbackFile);
    for (const std::string& argument : grid)
        command += " " + orvtest::shellQuoted(argument);
    const RunResult fallback = orvtest::runShell(command);
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.err.rfind("Note: No OpenGL implementation could be used (", 0), 0u) << fallback.err;
    EXPECT_NE(fallback.err.find("\nEvaluator: CPU ("), std::string::npos) << fallback.err;

    const std::vector<float> gpu = readFloats(gpuFile);
    EXPECT_EQ(readFloats(fallbackFile), readFloats(cpuFile));
    const std::vector<float> onCpu = readFloats(cpuFile);
    ASSERT_EQ(onCpu.size(), gpu.size());
    for (std::size_t index = 0; index < gpu.size(); ++index)
        EXPECT_NEAR(onCpu[index], gpu[index], 1e-5) << index;
    for (const std::string& file : {gpuFile, cpuFile, fallbackFile})
        std::remove(file.c_str());
}

} // namespace
