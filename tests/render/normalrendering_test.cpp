// --normals beside a render: drawn from the CPU's exact gradient of the
// heights on every device, with the render's parameters, and from central
// differences of the heights for a render of a port, which that gradient
// does not cover.

#include "pngreading.h"
#include "rendertesting.h"
#include "support/documentcases.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include "cpu/evaluator.h"
#include "orv.h"
#include "render/normalmap.h"
#include "render/terrainrendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using orv::render::Device;
using orv::render::Heightfield;
using orv::render::NormalMap;
using orv::render::RenderGrid;
using orv::render::RenderOptions;

// height = x * x + 0.5 y: central differences are exact inside for it, and
// off by one sample's curvature along the west and east edges.
const char* const kParabola = R"({"moduleTypes": [{"name": "parabola", "inputs": [{"name": "pos", "type": "2f"}],
    "outputs": [{"name": "height", "source": "s.result"}],
    "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
                {"name": "xx", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": "d.x"}},
                {"name": "y", "type": "mul1", "inputs": {"lhs": "d.y", "rhs": 0.5}},
                {"name": "s", "type": "add1", "inputs": {"lhs": "xx.result", "rhs": "y.result"}}]}]})";

std::string outputPath(const std::string& name)
{
    return (std::filesystem::current_path() / ("normalrendering_" + name)).string();
}

struct NormalsRender {
    bool succeeded = false;
    std::string messages;
    Heightfield heights{1, 1};
    /// The normal map's rows from the top, 3 bytes a pixel.
    std::vector<std::vector<std::uint8_t>> normals;
};

/// Renders `document` to floats with a normal map beside them and reads both back.
NormalsRender renderWithNormals(const std::string& document, RenderOptions options, const std::string& name)
{
    orvtest::RenderMessages diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(document, {}, diagnostics);
    EXPECT_TRUE(terrain) << diagnostics.str();
    NormalsRender result;
    const std::string heightsPath = outputPath(name + ".f32");
    options.output.normalsPath = outputPath(name + ".png");
    options.output.record = orv::render::RecordPlace::None;
    result.succeeded = terrain && orv::render::renderTerrain(*terrain, options, heightsPath, diagnostics);
    result.messages = diagnostics.str();
    EXPECT_TRUE(diagnostics.severitiesMatchTheirText()) << result.messages;
    if (result.succeeded) {
        const std::string floats = orvtest::readText(heightsPath);
        result.heights = Heightfield(options.grid.getColumns(), options.grid.getRows());
        const std::size_t bytes = result.heights.getValues().size() * sizeof(float);
        EXPECT_EQ(floats.size(), bytes);
        std::memcpy(result.heights.getRow(0), floats.data(), std::min(floats.size(), bytes));
        result.normals = orv::render::readPng(options.output.normalsPath).rows;
    }
    std::filesystem::remove(heightsPath);
    std::filesystem::remove(options.output.normalsPath);
    return result;
}

std::vector<std::vector<std::uint8_t>> rowsOf(const NormalMap& normals, const Heightfield& heights)
{
    std::vector<std::vector<std::uint8_t>> rows(heights.getRows(), std::vector<std::uint8_t>(3 * heights.getColumns()));
    for (std::uint32_t row = 0; row < heights.getRows(); ++row)
        normals.getRow(row, rows[row].data());
    return rows;
}

std::uint8_t toByte(double component) { return static_cast<std::uint8_t>(std::lround((component + 1.0) * 127.5)); }

// The map holds the normal of the exact gradient at every sample, the edges
// too, whichever device computes the heights: (-2x, -0.5, 1) normalised.
TEST(NormalRendering, PlainRendersUseTheExactGradientOnEveryDevice)
{
    for (const Device device : {Device::Cpu, Device::Gpu, Device::Auto}) {
        RenderOptions options;
        options.device = device;
        options.grid = RenderGrid::square(16, -1.0, -1.0, 2.0);
        const NormalsRender rendered = renderWithNormals(kParabola, options, "parabola");
        ASSERT_TRUE(rendered.succeeded) << rendered.messages;
        EXPECT_NE(rendered.messages.find("tangent-space normal map from the exact gradient)\n"), std::string::npos)
            << rendered.messages;
        ASSERT_EQ(rendered.normals.size(), 16u);
        for (std::uint32_t row = 0; row < 16; ++row) {
            for (std::uint32_t column = 0; column < 16; ++column) {
                const double x = -2.0 * options.grid.getPositionX(column);
                const double length = std::sqrt(x * x + 0.25 + 1.0);
                const std::uint8_t* rgb = &rendered.normals[row][3 * column];
                EXPECT_NEAR(rgb[0], toByte(x / length), 1) << column << ", " << row;
                EXPECT_NEAR(rgb[1], toByte(-0.5 / length), 1) << column << ", " << row;
                EXPECT_NEAR(rgb[2], toByte(1.0 / length), 1) << column << ", " << row;
            }
        }
        // Differences would have drawn the edges otherwise.
        const NormalMap differences(rendered.heights, options.grid.getSpacingX(), options.grid.getSpacingY(), 1.0);
        EXPECT_NE(rowsOf(differences, rendered.heights), rendered.normals);
    }
}

// A render of a port has no exact gradient: the map is that of the heights'
// differences, byte for byte.
TEST(NormalRendering, PortsUseDifferencesOfTheHeights)
{
    RenderOptions options;
    options.device = Device::Cpu;
    options.grid = RenderGrid::square(16, -1.0, -1.0, 2.0);
    options.port = "height";
    options.format.exaggeration = 2.0;
    const NormalsRender rendered = renderWithNormals(kParabola, options, "port");
    ASSERT_TRUE(rendered.succeeded) << rendered.messages;
    EXPECT_NE(rendered.messages.find("tangent-space normal map)\n"), std::string::npos) << rendered.messages;
    const NormalMap differences(rendered.heights, options.grid.getSpacingX(), options.grid.getSpacingY(), 2.0);
    EXPECT_EQ(rowsOf(differences, rendered.heights), rendered.normals);
}

// A render of parameters has the exact gradient with their values: the map
// of the document with the values written in, byte for byte, on each device.
TEST(NormalRendering, ParametersUseTheExactGradientOfTheirValues)
{
    for (const Device device : {Device::Cpu, Device::Gpu}) {
        RenderOptions options;
        options.device = device;
        options.grid = RenderGrid::square(16, -1.5, 0.25, 3.0);
        const NormalsRender constants =
            renderWithNormals(orvtest::signatureDocument("0.25", "[0.5, -1.5]"), options, "constants");
        ASSERT_TRUE(constants.succeeded) << constants.messages;
        options.signature = orv::glsl::Signature::Full;
        options.parameters = {{"gain", {0.25f}}, {"offset", {0.5f, -1.5f}}};
        const NormalsRender given = renderWithNormals(orvtest::signatureDocument(), options, "given");
        ASSERT_TRUE(given.succeeded) << given.messages;
        EXPECT_NE(given.messages.find("tangent-space normal map from the exact gradient)\n"), std::string::npos)
            << given.messages;
        ASSERT_EQ(given.normals.size(), 16u);
        EXPECT_EQ(given.normals, constants.normals);
        options.parameters.clear();
        const NormalsRender defaults = renderWithNormals(orvtest::signatureDocument(), options, "defaults");
        ASSERT_TRUE(defaults.succeeded) << defaults.messages;
        EXPECT_NE(given.normals, defaults.normals);
    }
}

// Where the gradient holds an input constant that varies, the map says so.
TEST(NormalRendering, HeldInputsAreWarnedOf)
{
    const std::string document = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
                    {"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": "d.x"}}]}]})";
    RenderOptions options;
    options.device = Device::Cpu;
    options.grid = RenderGrid::square(8, 0.0, 0.0, 1.0);
    const NormalsRender rendered = renderWithNormals(document, options, "held");
    ASSERT_TRUE(rendered.succeeded) << rendered.messages;
    EXPECT_NE(rendered.messages.find("Warning: The normal map holds module \"n\" of type \"noise2\", input "
                                     "\"seed\" constant"),
              std::string::npos)
        << rendered.messages;
}

// An example's exact normals of steep ground, sampled finely, look like
// its differences': nearly every byte within a few steps.
TEST(NormalRendering, AnExamplesMapIsCloseToItsDifferences)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (document.name != "hills")
            continue;
        RenderOptions options;
        options.device = Device::Cpu;
        options.grid = RenderGrid::square(256, 0.0, 0.0, 1.0);
        const NormalsRender rendered =
            renderWithNormals(orvtest::readText(document.documentPath()), options, document.name);
        ASSERT_TRUE(rendered.succeeded) << rendered.messages;
        const NormalMap differences(rendered.heights, options.grid.getSpacingX(), options.grid.getSpacingY(), 1.0);
        const std::vector<std::vector<std::uint8_t>> expected = rowsOf(differences, rendered.heights);
        ASSERT_EQ(expected.size(), rendered.normals.size());
        std::size_t close = 0;
        std::size_t count = 0;
        int worst = 0;
        int lowestRed = 255;
        int highestRed = 0;
        for (std::size_t row = 0; row < expected.size(); ++row) {
            for (std::size_t k = 0; k < expected[row].size(); ++k) {
                const int difference = std::abs(int(expected[row][k]) - int(rendered.normals[row][k]));
                worst = std::max(worst, difference);
                close += difference <= 3 ? 1 : 0;
                ++count;
                if (k % 3 == 0) {
                    lowestRed = std::min<int>(lowestRed, rendered.normals[row][k]);
                    highestRed = std::max<int>(highestRed, rendered.normals[row][k]);
                }
            }
        }
        std::printf("%s: %zu of %zu bytes within 3 of the differences' map, at most %d apart; red %d to %d\n",
                    document.name.c_str(), close, count, worst, lowestRed, highestRed);
        EXPECT_GE(close, count * 99 / 100);
        // Steep ground both ways, not a flat map that any method draws alike.
        EXPECT_LT(lowestRed, 64);
        EXPECT_GT(highestRed, 192);
        return;
    }
    FAIL() << "no example \"hills\"";
}

} // namespace
