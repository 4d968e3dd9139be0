// The SPIR-V compute shader's heights, run on Vulkan's CPU device, are the
// CPU evaluator's within 1e-5 of their range: every example on a 256 x 256
// grid, in both emissions. With the gradient, its heights are the same and its
// gradients the CPU's exact ones within 1e-4 of their range, as the GLSL
// gradient function's are (tests/render/gradientparity_test.cpp says why not
// 1e-5). What SPIRV-Cross reads of the module (the Metal kernel is made of the
// same reading) is checked by the way back: its GLSL, compiled again, gives
// the same numbers.

#include "cpu/evaluator.h"
#include "msl/crosscompiler.h"
#include "orv.h"
#include "spirv/computeshader.h"
#include "support/documentcases.h"
#include "support/runorv.h"
#include "vulkancompute.h"

#include <gtest/gtest.h>

#ifdef ORV_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#ifdef ORV_SANITIZED
// Mesa's Vulkan driver (lavapipe) keeps allocations of its own to the end of
// the process; what this program allocates itself is the library's, whose
// leaks the other tests check.
[[maybe_unused]] const int kDriverLeaksIgnored = (__lsan_disable(), 0);
#endif

namespace {

using namespace orv;

constexpr std::uint32_t kSide = 256;
constexpr double kOrigin = -2.0;
constexpr double kExtent = 5.0;

// The positions the shader computes, in float as it does: origin + spacing *
// index, two roundings (the shader's sum is precise).
std::vector<cpu::Position> positionsOf(const orvtest::ComputeGrid& grid)
{
    std::vector<cpu::Position> positions;
    for (std::uint32_t row = 0; row < grid.rows; ++row) {
        for (std::uint32_t column = 0; column < grid.columns; ++column) {
            const float x = grid.spacing[0] * static_cast<float>(column);
            const float y = grid.spacing[1] * static_cast<float>(row);
            positions.push_back({grid.origin[0] + x, grid.origin[1] + y});
        }
    }
    return positions;
}

std::vector<float> cpuHeights(const std::string& text, const orvtest::ComputeGrid& grid)
{
    DiagnosticList ignored;
    const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
    if (!terrain)
        return {};
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(ignored);
    if (!evaluator)
        return {};
    const std::vector<cpu::Position> positions = positionsOf(grid);
    std::vector<float> heights(positions.size());
    evaluator->heights(positions.data(), positions.size(), heights.data(), 0);
    return heights;
}

// The positions a host gives in float, as the renderer does: the grid's
// corners sampled, one spacing apart.
orvtest::ComputeGrid exampleGrid()
{
    orvtest::ComputeGrid grid;
    grid.origin[0] = grid.origin[1] = static_cast<float>(kOrigin);
    grid.spacing[0] = grid.spacing[1] = static_cast<float>(kExtent / (kSide - 1));
    grid.columns = grid.rows = kSide;
    return grid;
}

// The largest difference of the finite values of `actual` from `expected`,
// at `worstIndex`; a value finite on one side only counts as infinite.
double worstDifference(const std::vector<float>& actual, const std::vector<float>& expected,
                       std::size_t& worstIndex)
{
    double worst = 0.0;
    worstIndex = 0;
    for (std::size_t index = 0; index < actual.size(); ++index) {
        const bool bothNan = std::isnan(actual[index]) && std::isnan(expected[index]);
        const double difference = bothNan || actual[index] == expected[index]
                                      ? 0.0
                                      : std::fabs(double(actual[index]) - double(expected[index]));
        if (!(difference <= worst)) {
            worst = std::isnan(difference) ? INFINITY : difference;
            worstIndex = index;
        }
    }
    return worst;
}

// The range of the finite values; for values all the same, their magnitude.
double rangeOf(const std::vector<float>& values)
{
    double low = INFINITY;
    double high = -INFINITY;
    for (const float value : values) {
        if (std::isfinite(value)) {
            low = std::min(low, double(value));
            high = std::max(high, double(value));
        }
    }
    if (!(low <= high))
        return 0.0;
    return high > low ? high - low : std::fabs(high);
}

TEST(SpirvHeights, ExamplesMatchTheCpuOnLavapipe)
{
    std::string why;
    const std::unique_ptr<orvtest::VulkanCompute> vulkan = orvtest::VulkanCompute::create(why);
    if (!vulkan)
        GTEST_SKIP() << why;
    const orvtest::ComputeGrid grid = exampleGrid();
    std::size_t compared = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (document.directory != ORV_EXAMPLES)
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        const std::vector<float> expected = cpuHeights(text, grid);
        ASSERT_FALSE(expected.empty()) << document.name;
        const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
        const double tolerance = 1e-5 * std::max(1e-6, double(*high) - double(*low));
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            CompileOptions options;
            options.target = ShaderTarget::spirv();
            options.emit = emission;
            const CompileResult result = compile(text, options);
            ASSERT_TRUE(result.shader) << document.name;
            const optional<std::vector<std::uint32_t>> words = spirv::fromBytes(*result.shader);
            ASSERT_TRUE(words) << document.name;
            std::string error;
            const std::vector<float> heights = vulkan->run(*words, grid, error);
            ASSERT_EQ(heights.size(), expected.size()) << document.name << ": " << error;
            if (emission == Emission::Inline) {
                DiagnosticList messages;
                const optional<std::string> crossed = msl::translate(*words, msl::Language::Glsl450, messages);
                ASSERT_TRUE(crossed) << document.name;
                const optional<std::vector<std::uint32_t>> again = spirv::compileComputeShader(*crossed, messages);
                ASSERT_TRUE(again) << document.name << "\n" << *crossed;
                EXPECT_EQ(vulkan->run(*again, grid, error), heights) << document.name << " through SPIRV-Cross";
            }
            double worst = 0.0;
            std::size_t worstIndex = 0;
            for (std::size_t index = 0; index < heights.size(); ++index) {
                const double difference = std::fabs(double(heights[index]) - double(expected[index]));
                if (!(difference <= worst)) {
                    worst = difference;
                    worstIndex = index;
                }
            }
            EXPECT_LE(worst, tolerance) << document.name << (emission == Emission::Inline ? " inline" : " functions")
                                        << ": sample " << worstIndex % kSide << ", " << worstIndex / kSide << " is "
                                        << heights[worstIndex] << " on " << vulkan->deviceName() << ", "
                                        << expected[worstIndex] << " on the CPU";
            ++compared;
        }
    }
    EXPECT_GE(compared, 20u);
}

TEST(SpirvHeights, GradientsMatchTheCpuOnLavapipe)
{
    std::string why;
    const std::unique_ptr<orvtest::VulkanCompute> vulkan = orvtest::VulkanCompute::create(why);
    if (!vulkan)
        GTEST_SKIP() << why;
    const orvtest::ComputeGrid grid = exampleGrid();
    const std::vector<cpu::Position> positions = positionsOf(grid);
    std::size_t compared = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (document.directory != ORV_EXAMPLES)
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        DiagnosticList ignored;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
        ASSERT_TRUE(terrain) << document.name;
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createGradientEvaluator(ignored);
        ASSERT_TRUE(evaluator) << document.name;
        // An input held constant on the CPU need not be held by the shader.
        if (!evaluator->getHeldGradientInputs().empty())
            continue;
        orvtest::HeightsAndGradients expected;
        expected.heights.resize(positions.size());
        expected.gradients.resize(2 * positions.size());
        evaluator->heightGradients(positions.data(), positions.size(), expected.heights.data(),
                                   expected.gradients.data(), 0);
        const double heightTolerance = 1e-5 * std::max(1e-6, rangeOf(expected.heights));
        const double gradientTolerance = 1e-4 * std::max(1e-6, rangeOf(expected.gradients));
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            const std::string label =
                document.name + (emission == Emission::Inline ? " inline" : " functions") + " on " +
                vulkan->deviceName();
            CompileOptions options;
            options.target = ShaderTarget::spirv();
            options.emit = emission;
            options.gradient = true;
            const CompileResult result = compile(text, options);
            ASSERT_TRUE(result.shader) << label;
            const optional<std::vector<std::uint32_t>> words = spirv::fromBytes(*result.shader);
            ASSERT_TRUE(words) << label;
            std::string error;
            const orvtest::HeightsAndGradients gpu = vulkan->runWithGradients(*words, grid, error);
            ASSERT_EQ(gpu.heights.size(), expected.heights.size()) << label << ": " << error;
            ASSERT_EQ(gpu.gradients.size(), expected.gradients.size()) << label;
            if (emission == Emission::Inline) {
                DiagnosticList messages;
                const optional<std::string> crossed = msl::translate(*words, msl::Language::Glsl450, messages);
                ASSERT_TRUE(crossed) << label;
                const optional<std::vector<std::uint32_t>> again = spirv::compileComputeShader(*crossed, messages);
                ASSERT_TRUE(again) << label << "\n" << *crossed;
                const orvtest::HeightsAndGradients back = vulkan->runWithGradients(*again, grid, error);
                EXPECT_EQ(back.heights, gpu.heights) << label << " through SPIRV-Cross";
                EXPECT_EQ(back.gradients, gpu.gradients) << label << " through SPIRV-Cross";
            }
            std::size_t worstIndex = 0;
            const double worstHeight = worstDifference(gpu.heights, expected.heights, worstIndex);
            EXPECT_LE(worstHeight, heightTolerance)
                << label << ": the height of sample " << worstIndex % kSide << ", " << worstIndex / kSide << " is "
                << gpu.heights[worstIndex] << ", " << expected.heights[worstIndex] << " on the CPU";
            const double worstGradient = worstDifference(gpu.gradients, expected.gradients, worstIndex);
            const std::size_t sample = worstIndex / 2;
            EXPECT_LE(worstGradient, gradientTolerance)
                << label << ": d/d" << (worstIndex % 2 ? "y" : "x") << " of sample " << sample % kSide << ", "
                << sample / kSide << " is " << gpu.gradients[worstIndex] << ", " << expected.gradients[worstIndex]
                << " on the CPU";
            ++compared;
        }
    }
    EXPECT_GE(compared, 20u);
}

} // namespace
