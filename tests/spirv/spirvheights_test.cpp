// The SPIR-V compute shader's heights, run on Vulkan's CPU device, are the
// CPU evaluator's within 1e-5 of their range: every example on a 256 x 256
// grid, in both emissions. What SPIRV-Cross reads of the module (the Metal
// kernel is made of the same reading) is checked by the way back: its GLSL,
// compiled again, gives the same heights.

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

// The heights at the positions the shader computes, in float as it does:
// origin + spacing * index, two roundings (the shader's sum is precise).
std::vector<float> cpuHeights(const std::string& text, const orvtest::ComputeGrid& grid)
{
    DiagnosticList ignored;
    const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
    if (!terrain)
        return {};
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(ignored);
    if (!evaluator)
        return {};
    std::vector<cpu::Position> positions;
    for (std::uint32_t row = 0; row < grid.rows; ++row) {
        for (std::uint32_t column = 0; column < grid.columns; ++column) {
            const float x = grid.spacing[0] * static_cast<float>(column);
            const float y = grid.spacing[1] * static_cast<float>(row);
            positions.push_back({grid.origin[0] + x, grid.origin[1] + y});
        }
    }
    std::vector<float> heights(positions.size());
    evaluator->heights(positions.data(), positions.size(), heights.data(), 0);
    return heights;
}

TEST(SpirvHeights, ExamplesMatchTheCpuOnLavapipe)
{
    std::string why;
    const std::unique_ptr<orvtest::VulkanCompute> vulkan = orvtest::VulkanCompute::create(why);
    if (!vulkan)
        GTEST_SKIP() << why;
    // The positions a host gives in float, as the renderer does: the grid's
    // corners sampled, one spacing apart.
    orvtest::ComputeGrid grid;
    grid.origin[0] = grid.origin[1] = static_cast<float>(kOrigin);
    grid.spacing[0] = grid.spacing[1] = static_cast<float>(kExtent / (kSide - 1));
    grid.columns = grid.rows = kSide;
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

} // namespace
