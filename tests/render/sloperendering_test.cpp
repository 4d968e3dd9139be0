// --slope's renders: the slope in degrees from the exact gradient, on the CPU
// whatever the device, in the float formats as degrees and in a PNG as 8-bit
// grey over 0 to 90 degrees.

#include "rendertesting.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include "cpu/evaluator.h"
#include "orv.h"
#include "render/terrainrendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using orv::render::Device;
using orv::render::RenderOptions;

// Planes of known slopes: height = a x + b y.
std::string planeDocument(float a, float b)
{
    // Module "d" splits the position, "x" and "y" scale its parts and "s" adds them, so the
    // gradient is (a, b) at every point. std::to_string writes six decimals: 0.6f becomes
    // 0.600000.
    return R"({"moduleTypes": [{"name": "plane", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "s.result"}],
        "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
                    {"name": "x", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": )" +
           std::to_string(a) + R"(}},
                    {"name": "y", "type": "mul1", "inputs": {"lhs": "d.y", "rhs": )" +
           std::to_string(b) + R"(}},
                    {"name": "s", "type": "add1", "inputs": {"lhs": "x.result", "rhs": "y.result"}}]}]})";
}

// Files in the test's working directory, within the build tree.
std::string outputPath(const std::string& name)
{
    // The prefix keeps these files apart from those of other tests that run in the same directory.
    return (std::filesystem::current_path() / ("sloperendering_" + name)).string();
}

// What a slope render left behind, held in memory so that the file itself can be removed at once.
struct SlopeRender {
    bool succeeded = false;
    std::string messages;
    // The file's bytes; empty when the render wrote none, which is how the refusals are checked.
    std::string file;
};

// Reads the document and renders its slope to a file called `name`. The options are a copy, so the
// slope and record settings made here don't reach the caller's own, which some tests use for
// several renders.
SlopeRender renderSlope(const std::string& document, RenderOptions options, const std::string& name)
{
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(document, {}, diagnostics);
    // EXPECT, as gtest's ASSERT macros need a function that returns void. A null terrain therefore
    // goes on, and the && below keeps it from being dereferenced.
    EXPECT_TRUE(terrain);
    SlopeRender result;
    const std::string path = outputPath(name);
    options.slope = true;
    options.output.record = orv::render::RecordPlace::None;
    result.succeeded = terrain && orv::render::renderTerrain(*terrain, options, path, diagnostics);
    // The messages of the reading and of the render share one list, so a document that can't be
    // read also shows its reason here.
    for (const orv::Diagnostic& diagnostic : diagnostics.get())
        result.messages += diagnostic.text;
    if (std::filesystem::exists(path))
        result.file = orvtest::readText(path);
    // A file left here would make a later refused render of the same name seem to have written
    // one.
    std::filesystem::remove(path);
    return result;
}

// An 8 x 8 grid. For the planes its place doesn't matter, since their slope is the same
// everywhere.
RenderOptions slopeOptions(Device device)
{
    RenderOptions options;
    options.device = device;
    options.grid = orv::render::RenderGrid::square(8, 0.0, 0.0, 2.0);
    return options;
}

TEST(SlopeRendering, FloatsHoldTheDegreesOfEveryDevicesRequest)
{
    struct Case {
        float a, b;
        double degrees;
    };
    // atan(|(a, b)|): 0, 45, atan(2), and 45 again along a diagonal.
    const Case cases[] = {{0.0f, 0.0f, 0.0}, {1.0f, 0.0f, 45.0}, {0.0f, -2.0f, 63.43494882292201},
                          {0.6f, 0.8f, 45.0}};
    // The sign of the gradient drops out: (0, -2) has length 2 and gives atan(2), about 63.43
    // degrees. (0.6, 0.8) has length 1, as 0.36 + 0.64 = 1, and gives 45.
    for (const Case& c : cases) {
        for (const Device device : {Device::Cpu, Device::Gpu, Device::Auto}) {
            const SlopeRender rendered = renderSlope(planeDocument(c.a, c.b), slopeOptions(device), "plane.f32");
            ASSERT_TRUE(rendered.succeeded) << rendered.messages;
            EXPECT_NE(rendered.messages.find("the slope from the exact gradient"), std::string::npos)
                << rendered.messages;
            // 256 bytes, exactly the 64 floats that the copy below fills; the assertion must come
            // first to keep the copy within both buffers.
            ASSERT_EQ(rendered.file.size(), 8u * 8u * 4u);
            std::vector<float> degrees(64);
            std::memcpy(degrees.data(), rendered.file.data(), rendered.file.size());
            for (const float value : degrees)
                EXPECT_NEAR(value, c.degrees, 1e-4) << c.a << ", " << c.b;
        }
    }
}

// The exaggeration multiplies the heights before the angle is taken: 0.5 * 2 = 1 gives 45 degrees.
// Without it the slope would be atan(0.5), about 26.6, and doubling that angle would give about
// 53.1.
TEST(SlopeRendering, ExaggerationSteepensTheSlope)
{
    RenderOptions options = slopeOptions(Device::Cpu);
    options.format.exaggeration = 2.0;
    const SlopeRender rendered = renderSlope(planeDocument(0.5f, 0.0f), options, "steeper.f32");
    ASSERT_TRUE(rendered.succeeded) << rendered.messages;
    float first;
    std::memcpy(&first, rendered.file.data(), sizeof first);
    EXPECT_NEAR(first, 45.0, 1e-4);
}

TEST(SlopeRendering, PngIsGreyOverNinetyDegrees)
{
    const SlopeRender rendered = renderSlope(planeDocument(1.0f, 0.0f), slopeOptions(Device::Cpu), "plane.png");
    ASSERT_TRUE(rendered.succeeded) << rendered.messages;
    EXPECT_NE(rendered.messages.find("8-bit grey"), std::string::npos) << rendered.messages;
    // The PNG's header: 8 x 8, 8 bits, colour type 0 (grey).
    ASSERT_GT(rendered.file.size(), 26u);
    // The chunk type follows the 8-byte signature and a 4-byte length, hence offset 12. Width and
    // height take 16 to 23, which puts the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(rendered.file.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<int>(rendered.file[24]), 8);
    EXPECT_EQ(static_cast<int>(rendered.file[25]), 0);
}

TEST(SlopeRendering, PortsAreRefused)
{
    RenderOptions options = slopeOptions(Device::Cpu);
    // Even the name of the height output itself is refused. The message is compared whole, so
    // nothing else may be reported beside it.
    options.port = "height";
    const SlopeRender rendered = renderSlope(planeDocument(1.0f, 0.0f), options, "refused.f32");
    EXPECT_FALSE(rendered.succeeded);
    EXPECT_EQ(rendered.messages, "Error: The slope is the height's: it takes no port\n");
    EXPECT_TRUE(rendered.file.empty());
}

// The slope with --param is that of the document with the values written in,
// byte for byte, and the parameters are the type's inputs as for the heights.
TEST(SlopeRendering, ParametersGiveTheSlopeOfTheirConstants)
{
    RenderOptions options = slopeOptions(Device::Auto);
    options.grid = orv::render::RenderGrid::square(24, -1.5, 0.25, 3.0);
    const SlopeRender plain = renderSlope(orvtest::signatureDocument(), options, "plain.f32");
    ASSERT_TRUE(plain.succeeded) << plain.messages;
    // These values are exact in binary floating point, so writing them as decimals in the document
    // loses nothing and the files can be compared byte for byte.
    options.parameters = {{"gain", {0.25f}}, {"offset", {0.5f, -1.5f}}};
    const SlopeRender given = renderSlope(orvtest::signatureDocument(), options, "given.f32");
    ASSERT_TRUE(given.succeeded) << given.messages;
    // The next document has the values written in, so it must be rendered without parameters.
    options.parameters.clear();
    const SlopeRender constants =
        renderSlope(orvtest::signatureDocument("0.25", "[0.5, -1.5]"), options, "constants.f32");
    ASSERT_TRUE(constants.succeeded) << constants.messages;
    // The size check also rules out that two empty files compare equal.
    ASSERT_EQ(given.file.size(), 24u * 24u * 4u);
    EXPECT_EQ(given.file, constants.file);
    EXPECT_NE(given.file, plain.file);

    // An unknown parameter fails the render instead of being ignored, and no file appears.
    options.parameters = {{"lacunarity", {3.0f}}};
    const SlopeRender unknown = renderSlope(orvtest::signatureDocument(), options, "unknown.f32");
    EXPECT_FALSE(unknown.succeeded);
    EXPECT_NE(unknown.messages.find("has no input \"lacunarity\" to set with --param"), std::string::npos)
        << unknown.messages;
    EXPECT_TRUE(unknown.file.empty());
}

// The seed comes from d.x and so changes with the position, but the slope treats it as constant.
// The render still succeeds; the warning names the module, its type and the input.
TEST(SlopeRendering, HeldInputsAreWarnedOf)
{
    // A noise whose seed follows the position: its derivative is held.
    const std::string document = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
                    {"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": "d.x"}}]}]})";
    const SlopeRender rendered = renderSlope(document, slopeOptions(Device::Cpu), "held.f32");
    ASSERT_TRUE(rendered.succeeded) << rendered.messages;
    EXPECT_NE(rendered.messages.find("Warning: The slope holds module \"n\" of type \"noise2\", input \"seed\" "
                                     "constant"),
              std::string::npos)
        << rendered.messages;
}

} // namespace
