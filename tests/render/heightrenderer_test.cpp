/*
 * Runs shader text through HeightRenderer and checks what comes back: heights that are finite and
 * repeatable, that do not depend on the tile size, that sit at exact positions, and that keep NaN
 * and infinity. Text generated from a document or written inline goes into a renderer with the
 * name of its height function, and a RenderGrid goes in to give a Heightfield, which is compared
 * cell by cell or through HeightStatistics. Failures to create or render arrive as a null or empty
 * result with a message in an error string, which the last two tests provoke on purpose.
 */
#include "rendertesting.h"

#include "render/heightrenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace orvtest {
namespace {

using orv::render::Heightfield;
using orv::render::HeightStatistics;
using orv::render::RenderGrid;

RenderGrid makeGrid(std::uint32_t size, double originX, double originY, double extent)
{
    return RenderGrid::square(size, originX, originY, extent);
}

// A failed render is recorded with EXPECT, since gtest's ASSERT macros need a function returning
// void. The caller then gets a field of size 1 and carries on.
Heightfield renderOrFail(orv::render::HeightRenderer& renderer, const RenderGrid& grid)
{
    std::string error;
    orv::optional<Heightfield> heights = renderer.render(grid, error);
    EXPECT_TRUE(heights.has_value()) << error;
    return heights ? std::move(*heights) : Heightfield(1);
}

class HeightRendererTest : public RenderTest {
protected:
    /// A renderer of `text`; fails the test when there is none.
    static std::unique_ptr<orv::render::HeightRenderer> makeRenderer(const std::string& text,
                                                                     const std::string& functionName)
    {
        std::string error;
        auto renderer = orv::render::HeightRenderer::create(text, functionName, error);
        // This does not stop the test and null is still returned, so callers assert on the pointer
        // before they use it.
        EXPECT_NE(renderer, nullptr) << error;
        return renderer;
    }
};

TEST_F(HeightRendererTest, EveryExampleRendersFiniteVaryingAndRepeatableHeights)
{
    const RenderGrid grid = makeGrid(96, -1.5, 0.25, 3.0);
    for (const std::string& path : getExamplePaths()) {
        SCOPED_TRACE(path);
        const GeneratedShader shader = generateWithOrv(path);
        ASSERT_FALSE(shader.functionName.empty());
        auto first = makeRenderer(shader.text, shader.functionName);
        // A second renderer of the same text shows that the heights do not hang on the state of
        // one instance; they must match exactly, not within a tolerance.
        auto second = makeRenderer(shader.text, shader.functionName);
        ASSERT_TRUE(first && second);
        const Heightfield heights = renderOrFail(*first, grid);
        const HeightStatistics statistics = HeightStatistics::of(heights);
        // The cast comes before the multiplication so that the product is taken in 64 bits; here
        // it is 96 * 96 = 9216, so a single NaN or infinity fails the test.
        EXPECT_EQ(statistics.finiteCount, std::uint64_t(grid.width) * grid.height);
        EXPECT_LT(statistics.min, statistics.max);
        EXPECT_EQ(heights.getValues(), renderOrFail(*second, grid).getValues());
    }
}

TEST_F(HeightRendererTest, TilesOfAnySizeGiveTheHeightsOfOneDraw)
{
    const GeneratedShader shader = generateWithOrv(ORV_EXAMPLES "/terrain.orv.json");
    auto renderer = makeRenderer(shader.text, shader.functionName);
    ASSERT_TRUE(renderer);
    const RenderGrid grid = makeGrid(100, 3.0, -2.0, 2.5);
    // A tile as large as the grid makes the reference a single draw.
    renderer->setTileSize(100);
    const Heightfield whole = renderOrFail(*renderer, grid);
    // None of these divides 100, so the last tile of a row or column is partial: 2 cells wide for
    // 7, 4 for 32 and 1 for 99.
    for (std::uint32_t tileSize : {7u, 32u, 99u}) {
        renderer->setTileSize(tileSize);
        EXPECT_EQ(renderOrFail(*renderer, grid).getValues(), whole.getValues()) << "tiles of " << tileSize;
    }
}

// Builds a document whose height is one component of the position itself, "x" or "y", by splicing
// the name in after "split.". The rendered heights then show the positions the shader was given.
std::string makeCoordinateDocument(const char* coordinate)
{
    return R"({"moduleTypes": [{
        "name": "coordinate",
        "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "split.)"
        + std::string(coordinate) + R"("}],
        "modules": [{"name": "split", "type": "demux2", "inputs": {"m": "inputs.pos"}}]
    }]})";
}

// Far from 0 a float step is larger than the error of computing the position
// in float arithmetic, so a position not rounded once from double shows.
TEST_F(HeightRendererTest, EachPixelGetsItsPositionRoundedOnceFromDouble)
{
    const std::uint32_t size = 37;
    const double originX = 1234.567;
    const double originY = -765.4321;
    const double extent = 3.3;
    const RenderGrid grid = makeGrid(size, originX, originY, extent);
    for (const char* coordinate : {"x", "y"}) {
        SCOPED_TRACE(coordinate);
        const GeneratedShader shader = generateWithOrv(writeTempFile(makeCoordinateDocument(coordinate)));
        auto renderer = makeRenderer(shader.text, shader.functionName);
        ASSERT_TRUE(renderer);
        // 37 cells split into tiles of 16, 16 and 5, so positions in tiles that do not start at
        // the grid's corner are checked too.
        renderer->setTileSize(16);
        const Heightfield heights = renderOrFail(*renderer, grid);
        for (std::uint32_t rowFromTop = 0; rowFromTop < size; ++rowFromTop) {
            for (std::uint32_t column = 0; column < size; ++column) {
                // Heightfield rows count from the top while y grows upwards from originY. Row 0
                // from the top is row 36 from the bottom, so its y is originY + 3.3 * 36.5 / 37.
                const std::uint32_t rowFromBottom = size - 1 - rowFromTop;
                const double expected = coordinate[0] == 'x'
                    ? originX + extent * ((column + 0.5) / size)
                    : originY + extent * ((rowFromBottom + 0.5) / size);
                // The expected value is computed in double at the pixel's centre and rounded to
                // float here, once. Near 1234 neighbouring floats are about 0.00012 apart, so an
                // exact comparison catches a second rounding.
                ASSERT_EQ(heights.getHeight(column, rowFromTop), static_cast<float>(expected))
                    << "column " << column << ", row from top " << rowFromTop;
            }
        }
    }
}

TEST_F(HeightRendererTest, EsTextRendersLikeTheDesktopText)
{
    const std::string function = "void wave(in vec2 pos, out float height) { height = sin(pos.x * 3.0) * pos.y; }\n";
    auto desktop = makeRenderer(function, "wave");
    auto es = makeRenderer("#version 300 es\nprecision highp float;\n" + function, "wave");
    ASSERT_TRUE(desktop && es);
    EXPECT_FALSE(es->getRendererName().empty());
    const RenderGrid grid = makeGrid(33, -1.0, 0.5, 2.0);
    const Heightfield desktopHeights = renderOrFail(*desktop, grid);
    const Heightfield esHeights = renderOrFail(*es, grid);
    const HeightStatistics statistics = HeightStatistics::of(desktopHeights);
    for (std::size_t index = 0; index < desktopHeights.getValues().size(); ++index) {
        // The two texts are compiled separately, so the heights may differ slightly; the allowance
        // scales with the range of the desktop heights.
        ASSERT_NEAR(esHeights.getValues()[index], desktopHeights.getValues()[index],
                    1e-6 * (statistics.max - statistics.min));
    }
}

TEST_F(HeightRendererTest, NanAndInfinityComeBackAsTheyWere)
{
    auto renderer = makeRenderer("void odd(in vec2 pos, out float height) {\n"
                                 "    height = pos.x < 0.25 ? intBitsToFloat(0x7fc00000)\n"
                                 "           : pos.x < 0.5 ? intBitsToFloat(int(0xff800000u))\n"
                                 "           : pos.x < 0.75 ? intBitsToFloat(0x7f800000) : pos.y;\n"
                                 "}\n",
                                 "odd");
    ASSERT_TRUE(renderer);
    // Pixel centres lie at (column + 0.5) / 8, so each branch of the shader covers two columns of
    // 8 cells: 16 NaN, then 16 negative and 16 positive infinities. The last two columns hold y,
    // whose largest value is 7.5 / 8 = 0.9375.
    const Heightfield heights = renderOrFail(*renderer, makeGrid(8, 0.0, 0.0, 1.0));
    const HeightStatistics statistics = HeightStatistics::of(heights);
    EXPECT_EQ(statistics.nanCount, 16u);
    EXPECT_EQ(statistics.infiniteCount, 32u);
    EXPECT_TRUE(std::isinf(heights.getHeight(2, 0)) && heights.getHeight(2, 0) < 0);
    EXPECT_FLOAT_EQ(statistics.max, 0.9375f);
}

TEST_F(HeightRendererTest, ReportsEveryTileInOrder)
{
    auto renderer = makeRenderer("void level(in vec2 pos, out float height) { height = 1.0; }", "level");
    ASSERT_TRUE(renderer);
    renderer->setTileSize(4);
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    std::string error;
    ASSERT_TRUE(renderer->render(makeGrid(10, 0.0, 0.0, 1.0), error,
                                 [&calls](std::size_t done, std::size_t total) { calls.emplace_back(done, total); }));
    // Tiles of 4 cut 10 cells into 4, 4 and 2, three each way and nine in all. The callback counts
    // finished tiles, so it starts at 1 and ends at the total.
    ASSERT_EQ(calls.size(), 9u);
    for (std::size_t index = 0; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index], std::make_pair(index + 1, std::size_t(9)));
    }
}

// A shader that create must turn down; expectedError need only occur somewhere within the message.
struct RefusedShader {
    const char* text;
    const char* functionName;
    const char* expectedError;
};

TEST_F(HeightRendererTest, RefusesShadersThatCannotRunWithTheReason)
{
    // In order: an undeclared identifier, a function the text does not define, a name that is more
    // than an identifier and so gets an error of its own, and ES text without the default float
    // precision that GLSL ES fragment shaders must declare.
    const RefusedShader cases[] = {
        {"void f(in vec2 pos, out float height) { height = missing_value; }", "f", "missing_value"},
        {"void f(in vec2 pos, out float height) { height = 0.0; }", "g", "did not compile"},
        {"void f(in vec2 pos, out float height) { height = 0.0; }", "f(vec2(0.0), h); int x", "cannot be called"},
        {"#version 300 es\nvoid f(in vec2 pos, out float height) { height = 0.0; }", "f", "did not compile"},
    };
    for (const RefusedShader& refused : cases) {
        SCOPED_TRACE(refused.text);
        std::string error;
        EXPECT_EQ(orv::render::HeightRenderer::create(refused.text, refused.functionName, error), nullptr);
        EXPECT_NE(error.find(refused.expectedError), std::string::npos) << error;
    }
}

TEST_F(HeightRendererTest, RefusesGridsItCannotRender)
{
    // The shader itself is valid, so a refusal below can only come from the grid.
    auto renderer = makeRenderer("void level(in vec2 pos, out float height) { height = 1.0; }", "level");
    ASSERT_TRUE(renderer);
    for (const RenderGrid& grid : {makeGrid(0, 0.0, 0.0, 1.0), makeGrid(orv::render::kMaxGridSize + 1, 0.0, 0.0, 1.0),
                                   makeGrid(4, NAN, 0.0, 1.0), makeGrid(4, 0.0, INFINITY, 1.0),
                                   makeGrid(4, 0.0, 0.0, 0.0), makeGrid(4, 0.0, 0.0, -1.0), makeGrid(4, 0.0, 0.0, NAN)}) {
        // Declared inside the loop so that a message left by the previous grid cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(renderer->render(grid, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace orvtest
