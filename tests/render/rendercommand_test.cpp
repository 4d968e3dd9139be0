/*
 * Renders small grids to temporary files and compares both the files and the messages with values
 * worked out by hand. The tests on the RenderCommandTest fixture hand shader source to
 * renderToFile, while the plain ones hand ready heights to writeHeightsToFile through fixedSource.
 * Each output path starts out without a file, so what exists after a call was written by it. The
 * messages are read as one text and by severity, which shows that a line carries the right words
 * and the right severity.
 */
#include "rendertesting.h"

#include "render/rendercommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace orvtest {
namespace {

using orv::render::OutputOptions;
using orv::render::RenderGrid;
using orv::render::renderToFile;

// Linear, so heights at binary fractions come out exact: at (0.125, 0.125) the height is 0.125 +
// 0.25 = 0.375.
const char* const kSlope = "void slope(in vec2 pos, out float height) { height = pos.x + 2.0 * pos.y; }\n";

// Creates a temporary file for the sake of its name and deletes it again, so that a later check
// for existence tells whether the render wrote anything. The caller removes what the render leaves
// there.
std::string makeOutputPath(const std::string& extension)
{
    const std::string path = writeTempFile("", extension);
    std::remove(path.c_str());
    return path;
}

// Spreads the samples over an extent of 1 from the origin: size 4 gives a spacing of 0.25. The
// size isn't checked here, which lets the failure test pass 0 through to the renderer.
RenderGrid makeGrid(std::uint32_t size)
{
    return RenderGrid::square(size, 0.0, 0.0, 1.0);
}

std::size_t countLines(const std::string& text, const std::string& start)
{
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the line's start, so the words in
        // the middle of a line don't count.
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

using RenderCommandTest = RenderTest;

TEST_F(RenderCommandTest, WritesTheFileAndReportsTheRendererAndTheHeights)
{
    const std::string path = makeOutputPath(".f32");
    RenderMessages messages;
    ASSERT_TRUE(renderToFile(kSlope, "slope", makeGrid(4), OutputOptions(), path, messages)) << messages.str();
    // 4 x 4 heights of 4 bytes each, with no header.
    EXPECT_EQ(readText(path).size(), 64u);
    std::remove(path.c_str());
    // Positions 0.125 .. 0.875 on both axes: heights 0.375 .. 2.625, mean 1.5.
    const std::string text = messages.str();
    EXPECT_EQ(text.rfind("Renderer: ", 0), 0u) << text;
    // The newlines at both ends pin the whole line, so extra words on it would fail the test.
    EXPECT_NE(text.find("\nHeights: min 0.375, max 2.625, mean 1.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nNaN values: 0, infinite values: 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nWrote " + path + " (4 x 4, raw 32-bit float)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Warning"), std::string::npos);
    // A render without problems reports nothing but notes.
    EXPECT_EQ(messages.of(orv::Severity::Note), text);
    EXPECT_TRUE(messages.severitiesMatchTheirText()) << text;
}

TEST_F(RenderCommandTest, NanAndInfinityAreAWarningNotAFailure)
{
    const std::string path = makeOutputPath(".png");
    RenderMessages messages;
    // Of the columns at 0.125, 0.375, 0.625 and 0.875, two lie below 0.5 and give 2 x 4 = 8 NaN.
    // In the other two only the row at 0.125 lies below 0.25, which gives 2 infinities. The values
    // are made from their bits because GLSL has no literals for them.
    const char* holes = "void holes(in vec2 pos, out float height) {\n"
                        "    height = pos.x < 0.5 ? intBitsToFloat(0x7fc00000)\n"
                        "           : pos.y < 0.25 ? intBitsToFloat(0x7f800000) : pos.y;\n"
                        "}\n";
    ASSERT_TRUE(renderToFile(holes, "holes", makeGrid(4), OutputOptions(), path, messages)) << messages.str();
    EXPECT_TRUE(std::filesystem::exists(path));
    std::remove(path.c_str());
    EXPECT_NE(messages.str().find("\nNaN values: 8, infinite values: 2\n"), std::string::npos) << messages.str();
    EXPECT_EQ(countLines(messages.str(), "Warning: 8 NaN and 2 infinite heights"), 1u) << messages.str();
    EXPECT_EQ(countLines(messages.of(orv::Severity::Warning), "Warning: "), 1u) << messages.str();
    EXPECT_TRUE(messages.severitiesMatchTheirText()) << messages.str();
}

TEST_F(RenderCommandTest, AllNanHeightsSayThereAreNoFiniteValues)
{
    const std::string path = makeOutputPath(".f32");
    RenderMessages messages;
    const char* nothing = "void nothing(in vec2 pos, out float height) { height = intBitsToFloat(0x7fc00000); }\n";
    ASSERT_TRUE(renderToFile(nothing, "nothing", makeGrid(4), OutputOptions(), path, messages)) << messages.str();
    std::remove(path.c_str());
    EXPECT_NE(messages.str().find("\nHeights: no finite values\nNaN values: 16, infinite values: 0\n"),
              std::string::npos)
        << messages.str();
    // Without a finite height there is no minimum to print, and a 0 in its place would pass for a
    // real height.
    EXPECT_EQ(messages.str().find("min 0"), std::string::npos) << messages.str();
}

// One render that must fail: `name` labels it in the test's output, and `expected` is a part of
// the messages, not all of them.
struct FailingRender {
    const char* name;
    std::string shader;
    RenderGrid grid;
    OutputOptions options;
    std::string path;
    std::string expected;
};

TEST_F(RenderCommandTest, FailuresWriteOneErrorLineAndNoFile)
{
    OutputOptions gray;
    gray.gray = true;
    // Deleted as soon as it is named, so a path inside it has no parent folder and opening the
    // file fails.
    const std::string folder = makeOutputPath(".d");
    // Each row spoils one thing and keeps the rest valid, so the expected error can come only from
    // that. The shader row leaves its function body open.
    const FailingRender failures[] = {
        {"extension", kSlope, makeGrid(4), {}, makeOutputPath(".tga"), "Error: Unknown output format \".tga\""},
        {"option", kSlope, makeGrid(4), gray, makeOutputPath(".r16"), "Error: The gray choice applies to .png only"},
        {"grid", kSlope, makeGrid(0), {}, makeOutputPath(".png"), "Error: The grid size must be between 1 and 16384"},
        {"shader", "void slope(in vec2 pos, out float height) { height = 1; ", makeGrid(4), {}, makeOutputPath(".png"),
         "Error: The height shader did not compile:\n"},
        {"folder", kSlope, makeGrid(4), {}, folder + "/a.png",
         "Error: Couldn't write " + folder + "/a.png: No such file or directory\n"},
    };
    for (const FailingRender& failure : failures) {
        SCOPED_TRACE(failure.name);
        RenderMessages messages;
        EXPECT_FALSE(renderToFile(failure.shader, "slope", failure.grid, failure.options, failure.path, messages));
        EXPECT_NE(messages.str().find(failure.expected), std::string::npos) << messages.str();
        // Further lines, such as a compile log, may follow, but only one may start as an error.
        EXPECT_EQ(countLines(messages.str(), "Error: "), 1u) << messages.str();
        EXPECT_EQ(countLines(messages.of(orv::Severity::Error), "Error: "), 1u) << messages.str();
        EXPECT_TRUE(messages.severitiesMatchTheirText()) << messages.str();
        EXPECT_FALSE(std::filesystem::exists(failure.path));
    }
}

// The heights `values` (row by row from the top) of any grid of their size,
// as a source that needs no GPU.
orv::render::HeightSource fixedSource(std::vector<float> values)
{
    // The lambda holds its own copy of the values. They are written in one run from the first row,
    // so their count must equal columns times rows, as 9 does for 3 x 3.
    return [values](const RenderGrid& grid, orv::DiagnosticSink&, const orv::render::RenderProgress&) {
        orv::render::Heightfield heights(grid.getColumns(), grid.getRows());
        std::copy(values.begin(), values.end(), heights.getRow(0));
        return orv::optional<orv::render::Heightfield>(std::move(heights));
    };
}

// A fixed range maps its ends onto the format's, clamps the finite heights
// outside it and says how many; NaN and the infinities keep their places.
TEST(RenderCommand, AFixedRangeClampsAndCountsTheHeightsOutsideIt)
{
    // Three finite heights lie outside 0 to 1: -2, 3 and 7.5. The ends 0 and 1 are inside, and NaN
    // and the infinities aren't counted.
    const std::vector<float> values{-2.0f, 0.0f, 0.25f, 1.0f, 3.0f, 7.5f, NAN, INFINITY, -INFINITY};
    OutputOptions options;
    options.range = orv::render::HeightRange{0.0, 1.0};
    // The bytes and the warning must not depend on the thread argument.
    for (const unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(threads);
        const std::string path = makeOutputPath(".r16");
        RenderMessages messages;
        ASSERT_TRUE(orv::render::writeHeightsToFile(fixedSource(values), makeGrid(3), options, path, messages,
                                                    threads))
            << messages.str();
        const std::string bytes = readText(path);
        std::remove(path.c_str());
        ASSERT_EQ(bytes.size(), 18u);
        // Joins the bytes low one first. The casts to unsigned keep a byte above 127 from turning
        // negative and filling the upper bits.
        std::vector<unsigned> words;
        for (std::size_t index = 0; index < bytes.size(); index += 2)
            words.push_back(static_cast<unsigned char>(bytes[index]) |
                            static_cast<unsigned char>(bytes[index + 1]) << 8);
        // 0.25 becomes 0.25 * 65535 = 16383.75, rounded to 16384. NaN is stored as 0, and the
        // infinities take the two ends.
        EXPECT_EQ(words, (std::vector<unsigned>{0, 0, 16384, 65535, 65535, 65535, 0, 65535, 0}));
        // The newline in front requires other warning text before this one.
        EXPECT_NE(messages.of(orv::Severity::Warning).find("\nWarning: 3 heights outside the range 0 to 1 clamped"),
                  std::string::npos)
            << messages.str();
        EXPECT_TRUE(messages.severitiesMatchTheirText()) << messages.str();
    }
    // Float formats store the heights themselves: nothing is clamped.
    const std::string path = makeOutputPath(".f32");
    RenderMessages messages;
    ASSERT_TRUE(orv::render::writeHeightsToFile(fixedSource(values), makeGrid(3), options, path, messages));
    std::remove(path.c_str());
    EXPECT_EQ(messages.str().find("clamped"), std::string::npos) << messages.str();
}

// Float positions far from 0 are coarser than the grid's spacing.
TEST(RenderCommand, WarnsOfAGridSoFarFromTheOriginThatItsPositionsAreCoarse)
{
    struct Case {
        double origin;
        double extent;
        std::uint32_t size;
        orv::cpu::Sampling sampling;
        bool warns;
    };
    // What counts is how many float steps fit between samples. Near 1000 a step is 1/16384, so 512
    // samples per unit leave 32 steps and 4096 leave only 4, which warns. Near 100000 a step is
    // 1/128: a spacing of 1/8 leaves 16, and no warning. Near 1000000 it is 1/16, which leaves 2.
    const Case cases[] = {
        {0.0, 1.0, 512, orv::cpu::Sampling::Centers, false},
        {1000.0, 1.0, 512, orv::cpu::Sampling::Centers, false},
        {1000.0, 1.0, 4096, orv::cpu::Sampling::Centers, true},
        {100000.0, 1.0, 512, orv::cpu::Sampling::Corners, true},
        {-100000.0, 1.0, 8, orv::cpu::Sampling::Centers, false},
        {-1000000.0, 1.0, 8, orv::cpu::Sampling::Centers, true},
        {100000.0, 1000.0, 512, orv::cpu::Sampling::Centers, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.origin) + ", " + std::to_string(test.size));
        // The far origin is on one axis here and on the other in the render below, so the check
        // has to look at both.
        RenderGrid grid = RenderGrid::square(test.size, 0.0, test.origin, test.extent);
        grid.sampling = test.sampling;
        EXPECT_EQ(orv::render::findPrecisionProblem(grid).has_value(), test.warns);
    }
    const std::string path = makeOutputPath(".f32");
    RenderMessages messages;
    // Coarse positions are no failure: the file is still written. The 64 equal heights fill the 8
    // x 8 grid and give no other cause for a warning.
    ASSERT_TRUE(orv::render::writeHeightsToFile(fixedSource(std::vector<float>(64, 1.0f)),
                                                RenderGrid::square(8, 1000000.0, 0.0, 1.0), {}, path, messages));
    std::remove(path.c_str());
    EXPECT_EQ(messages.of(orv::Severity::Warning).rfind("Warning: The grid lies far from the origin", 0), 0u)
        << messages.str();
    EXPECT_TRUE(messages.severitiesMatchTheirText()) << messages.str();
}

} // namespace
} // namespace orvtest
