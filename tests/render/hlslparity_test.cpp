// The HLSL target's heights are the CPU evaluator's: each example's HLSL
// function, compiled to SPIR-V by glslang's HLSL front end and translated back
// to GLSL by SPIRV-Cross, is rendered on the 256 x 256 grid of the GLSL parity
// test and agrees with the CPU within 1e-5 of the heights' range; so do the
// documents of the built-ins whose GLSL and HLSL names differ, over negative
// positions too. The gradient functions of the same documents agree with the
// CPU's gradient evaluator within 1e-5 of the gradient's range, as the GLSL
// gradient functions do, but for the two documents whose derivative rules are
// steep in a value of the height code, within 1e-4
// (tests/render/gradientparity_test.cpp says why).

#include "rendertesting.h"

#include "cpu/evaluator.h"
#include "orv.h"
#include "render/heightrenderer.h"
#include "render/rendergrid.h"
#include "support/documentcases.h"
#include "support/hlslcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace orv;

// The documents whose gradients weigh a height value by a rule steep in it,
// which the GPU's compiler may compute regrouped.
bool isSteepInAHeightValue(const std::string& document)
{
    return document == "terraces" || document == "cracks";
}

class HlslParity : public orvtest::RenderTest {
protected:
    void SetUp() override
    {
        orvtest::RenderTest::SetUp();
        if (IsSkipped())
            return;
        if (!orvtest::haveHlslTools())
            GTEST_SKIP() << "glslangValidator, spirv-val or spirv-cross is missing (scripts/install-deps)";
    }

    void expectSameHeights(const std::string& label, const std::string& text, const render::RenderGrid& grid)
    {
        DiagnosticList ignored;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
        ASSERT_NE(terrain, nullptr) << label;
        CompileOptions options;
        options.target = ShaderTarget::hlsl();
        options.functionName = "terrainHeight";
        const optional<std::string> shader = terrain->generateShader(options, ignored);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(ignored);
        ASSERT_TRUE(shader && evaluator) << label;
        std::string error;
        const std::string glsl = orvtest::translateHlslToGlsl(*shader, "terrainHeight", error);
        ASSERT_FALSE(glsl.empty()) << label << ": " << error;
        const auto renderer = render::HeightRenderer::create(glsl, "hlslHeight", error);
        ASSERT_NE(renderer, nullptr) << label << ": " << error << "\n" << glsl;
        const optional<render::Heightfield> rendered = renderer->render(grid, error);
        ASSERT_TRUE(rendered) << label << ": " << error;
        float low = INFINITY;
        float high = -INFINITY;
        double worst = 0;
        for (std::uint32_t row = 0; row < grid.height; ++row) {
            const float y = grid.getPositionY(grid.height - 1 - row);
            for (std::uint32_t column = 0; column < grid.width; ++column) {
                const float gpu = rendered->getHeight(column, row);
                const float cpu = evaluator->height(grid.getPositionX(column), y);
                low = std::min(low, gpu);
                high = std::max(high, gpu);
                worst = std::max(worst, std::fabs(static_cast<double>(gpu) - cpu));
            }
        }
        double range = static_cast<double>(high) - low;
        if (range == 0)
            range = std::fabs(static_cast<double>(high));
        std::printf("%-30s range %12.6g  max |diff| %12.6g\n", label.c_str(), range, worst);
        EXPECT_LE(worst, 1e-5 * range + FLT_MIN) << label;
        expectSameGradients(label, *terrain, grid);
    }

    optional<render::Heightfield> renderWith(const std::string& glsl, const char* function,
                                             const render::RenderGrid& grid, const std::string& label)
    {
        std::string error;
        const auto renderer = render::HeightRenderer::create(glsl, function, error);
        EXPECT_NE(renderer, nullptr) << label << ": " << error << "\n" << glsl;
        if (!renderer)
            return nullopt;
        optional<render::Heightfield> rendered = renderer->render(grid, error);
        EXPECT_TRUE(rendered) << label << ": " << error;
        return rendered;
    }

    // Not where the CPU's gradient holds an input constant that varies, which
    // the shader's need not.
    void expectSameGradients(const std::string& label, const Terrain& terrain, const render::RenderGrid& grid)
    {
        DiagnosticList ignored;
        CompileOptions options;
        options.target = ShaderTarget::hlsl();
        options.functionName = "terrainHeight";
        options.gradient = true;
        const optional<std::string> shader = terrain.generateShader(options, ignored);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain.createGradientEvaluator(ignored);
        ASSERT_TRUE(shader && evaluator) << label;
        if (!evaluator->getHeldGradientInputs().empty())
            return;
        std::string error;
        const std::string glsl = orvtest::translateHlslToGlsl(*shader, "terrainHeight", error, true);
        ASSERT_FALSE(glsl.empty()) << label << ": " << error;
        const optional<render::Heightfield> gx = renderWith(glsl, "hlslGradientX", grid, label);
        const optional<render::Heightfield> gy = renderWith(glsl, "hlslGradientY", grid, label);
        ASSERT_TRUE(gx && gy) << label;
        std::vector<float> heights(std::size_t(grid.width) * grid.height);
        std::vector<float> gradients(2 * heights.size());
        evaluator->heightGradientGrid(grid.toRegionGrid(cpu::RowOrder::TopDown), heights.data(), gradients.data(),
                                      0);
        float low = INFINITY;
        float high = -INFINITY;
        double worst = 0;
        for (std::uint32_t row = 0; row < grid.height; ++row) {
            for (std::uint32_t column = 0; column < grid.width; ++column) {
                const float gpu[2] = {gx->getHeight(column, row), gy->getHeight(column, row)};
                for (int axis = 0; axis < 2; ++axis) {
                    const float cpu = gradients[2 * (std::size_t(row) * grid.width + column) + axis];
                    if (!std::isfinite(gpu[axis]) || !std::isfinite(cpu)) {
                        EXPECT_TRUE((std::isnan(gpu[axis]) && std::isnan(cpu)) || gpu[axis] == cpu)
                            << label << " at " << column << ", " << row << ": " << gpu[axis] << " " << cpu;
                        continue;
                    }
                    low = std::min(low, gpu[axis]);
                    high = std::max(high, gpu[axis]);
                    worst = std::max(worst, std::fabs(static_cast<double>(gpu[axis]) - cpu));
                }
            }
        }
        double range = static_cast<double>(high) - low;
        if (range == 0)
            range = std::fabs(static_cast<double>(high));
        std::printf("%-30s gradient range %12.6g  max |diff| %12.6g\n", label.c_str(), range, worst);
        EXPECT_LE(worst, (isSteepInAHeightValue(label) ? 1e-4 : 1e-5) * range + FLT_MIN) << label;
    }
};

TEST_F(HlslParity, Examples)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (document.directory == ORV_EXAMPLES)
            expectSameHeights(document.name, orvtest::readText(document.documentPath()),
                              render::RenderGrid::square(256, 0.0, 0.0, 1.0));
    }
}

// One module of `type` fed from the position's components x and y.
std::string oneModule(const std::string& type, const std::string& inputs, const std::string& output)
{
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "m.)" + output + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "m", "type": ")" + type + R"(", "inputs": {)" + inputs + "}}]}]}";
}

TEST_F(HlslParity, BuiltinsWhoseNamesDiffer)
{
    // GLSL's mod floors where HLSL's fmod truncates: negative dividends and divisors.
    const render::RenderGrid around = render::RenderGrid::square(256, -4.0, -4.0, 8.0);
    expectSameHeights("mod", oneModule("mod", R"("dividend": "d.x", "divisor": "d.y")", "result"), around);
    expectSameHeights("mix", oneModule("mix", R"("x": "d.x", "y": "d.y", "a": 0.3)", "result"), around);
    expectSameHeights("fract", oneModule("fract", R"("source": "d.x")", "result"), around);
    expectSameHeights("cellular2", oneModule("cellular2", R"("pos": "inputs.pos")", "f2"), around);
    expectSameHeights("noise3", R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "v", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "v.m"}}]}]})",
                      // Over negative positions the GLSL shader's noise3 differs from the CPU's too.
                      render::RenderGrid::square(256, 0.0, 0.0, 4.0));
}

} // namespace
