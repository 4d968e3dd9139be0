// render::renderTerrain, the library's one call that renders a Terrain: every
// message through the caller's sink, the device choice, and the shaders the
// GPU driver is never given.

#include "rendertesting.h"
#include "support/documentcases.h"

#include "codegen/stderrcapture.h"
#include "orv.h"
#include "render/terrainrendering.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace orvtest {
namespace {

using orv::Severity;
using orv::render::Device;
using orv::render::RenderOptions;


// Every height NaN: a modulo by 0.
const char* const kNanDocument = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
    "outputs": [{"name": "height", "source": "m.result"}],
    "modules": [{"name": "m", "type": "mod", "inputs": {"dividend": 1, "divisor": 0}}]}]})";

// Reads a document that must be accepted without a single message, so whatever a test sees later
// comes from the render. On failure it returns null after recording the failure, and the caller
// has to check before dereferencing where that can happen.
std::unique_ptr<orv::Terrain> readTerrain(const std::string& text)
{
    orv::DiagnosticList diagnostics;
    std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text, {}, diagnostics);
    EXPECT_NE(terrain, nullptr);
    EXPECT_TRUE(diagnostics.get().empty());
    return terrain;
}

// Options for a square grid of `size` samples a side. The emission matters where a shader is made;
// tests that don't care about it keep the inline default.
RenderOptions makeOptions(Device device, std::uint32_t size, orv::Emission emit = orv::Emission::Inline)
{
    RenderOptions options;
    options.device = device;
    options.grid = orv::render::RenderGrid::square(size, 0.0, 0.0, 3.0);
    options.emit = emit;
    return options;
}

// A path that is free to write to: the temporary file is created for its name and removed again,
// so a file found there after the render was written by the render.
std::string makeOutputPath(const std::string& extension)
{
    const std::string path = writeTempFile("", extension);
    std::remove(path.c_str());
    return path;
}

/// A render's outcome: whether it succeeded, its messages, what went to
/// standard error meanwhile, and whether the file was written (then removed).
struct Rendered {
    bool succeeded = false;
    RenderMessages messages;
    std::string standardError;
    bool wroteFile = false;
};

// Renders to a fresh path with the messages going into `rendered.messages`, which is itself the
// diagnostic list handed to the library. Nothing stays on disk, and each render, refused or not,
// also has its messages' prefixes checked against their severities.
Rendered render(const orv::Terrain& terrain, const RenderOptions& options, const std::string& extension = ".f32")
{
    const std::string path = makeOutputPath(extension);
    Rendered rendered;
    {
        // The capture lasts for this block alone, so its text has to be read before the block
        // ends.
        StderrCapture capture;
        rendered.succeeded = orv::render::renderTerrain(terrain, options, path, rendered.messages);
        rendered.standardError = capture.text();
    }
    // Must be asked before the removal below, which would otherwise make each render look as if it
    // had written nothing.
    rendered.wroteFile = std::filesystem::exists(path);
    std::remove(path.c_str());
    // Each message must be a line ending in a newline. The tests rely on this when they search the
    // joined texts for one line directly after another.
    EXPECT_TRUE(rendered.messages.severitiesMatchTheirText()) << rendered.messages.str();
    return rendered;
}

TEST(TerrainRendering, EveryMessageOfACpuRenderComesThroughTheSink)
{
    const std::unique_ptr<orv::Terrain> terrain = readTerrain(readText(ORV_EXAMPLES "/terrain.orv.json"));
    RenderOptions options = makeOptions(Device::Cpu, 64);
    options.threads = 3;
    const Rendered rendered = render(*terrain, options);
    ASSERT_TRUE(rendered.succeeded) << rendered.messages.str();
    EXPECT_TRUE(rendered.wroteFile);
    EXPECT_EQ(rendered.standardError, "");
    const std::string text = rendered.messages.str();
    // The notes alone make up the whole text, so there was neither a warning nor an error.
    EXPECT_EQ(rendered.messages.of(Severity::Note), text);
    // 64 x 64 points are 16 blocks: the 3 threads asked for all work.
    EXPECT_EQ(text.rfind("Evaluator: CPU (", 0), 0u) << text;
    // The newline inside the searched text ties two lines together: the heights must follow the
    // evaluator's line directly. The next search does the same for the NaN count and the "Wrote"
    // line.
    EXPECT_NE(text.find(", 3 threads)\nHeights: min "), std::string::npos) << text;
    EXPECT_NE(text.find("\nNaN values: 0, infinite values: 0\nWrote "), std::string::npos) << text;
    EXPECT_NE(text.find(" (64 x 64, raw 32-bit float)\n"), std::string::npos) << text;
}

// 4 x 4 samples, all NaN, give the count of 16. Such heights don't fail the render: the range is
// reported as having no finite values, and a warning comes on top of the notes.
TEST(TerrainRendering, AllNanHeightsHaveNoFiniteValues)
{
    const std::unique_ptr<orv::Terrain> terrain = readTerrain(kNanDocument);
    const Rendered rendered = render(*terrain, makeOptions(Device::Cpu, 4));
    ASSERT_TRUE(rendered.succeeded) << rendered.messages.str();
    EXPECT_NE(rendered.messages.str().find("\nHeights: no finite values\nNaN values: 16, infinite values: 0\n"),
              std::string::npos)
        << rendered.messages.str();
    // Picking out the warnings first lets the search start at position 0, wherever the warning
    // stands among the notes.
    EXPECT_EQ(rendered.messages.of(Severity::Warning).rfind("Warning: 16 NaN and 0 infinite heights", 0), 0u)
        << rendered.messages.str();
}

// One render that must be refused, and the error it must give.
struct Refusal {
    const char* name;
    std::string document;
    RenderOptions options;
    std::string extension;
    // How the error's text starts. Most rows give the line to its newline; the one for the format
    // stops after the extension, leaving the rest of the message open.
    std::string error;
    // The place in the document that the error points to; nullopt for the grid and the format,
    // which are faults of the options and not of the document.
    orv::optional<std::string> jsonPointer;
};

// Each refusal is one error through the sink, nothing on standard error, no
// file, and no abort: the grid beyond the largest, the format, and shaders
// the GPU driver must not get (types that each use the next twice, 22 deep,
// are 6 KB that expand to 2^24 modules; 1,002 types nested 1,001 deep).
TEST(TerrainRendering, RefusalsAreOneErrorThroughTheSink)
{
    // The documents are shared by the rows, so the device is what varies within each group and the
    // error must stay the same. This is a plain TEST that isn't skipped without a GL driver, so
    // the GPU rows must be refused there too, with these texts and not with a complaint about the
    // missing driver.
    const std::string terrain = readText(ORV_EXAMPLES "/terrain.orv.json");
    const std::string doubling = orvtest::typeChainDocument(22, 2);
    const std::string deep = orvtest::typeChainDocument(1002, 1);
    const orv::Emission functions = orv::Emission::Functions;
    const std::string tooMany = "Error: The graph expands to more than 1048576 modules\n";
    const std::string tooDeep = "Error: Module types nest deeper than 1000 levels\n";
    const std::string gridError = "Error: The grid size must be between 1 and 16384, not 20000\n";
    const Refusal refusals[] = {
        {"grid on the CPU", terrain, makeOptions(Device::Cpu, 20000), ".f32", gridError, orv::nullopt},
        {"grid on the GPU", terrain, makeOptions(Device::Gpu, 20000), ".f32", gridError, orv::nullopt},
        {"grid on either", terrain, makeOptions(Device::Auto, 20000), ".f32", gridError, orv::nullopt},
        {"format", terrain, makeOptions(Device::Cpu, 4), ".tga", "Error: Unknown output format \".tga\"",
         orv::nullopt},
        {"doubling on the GPU", doubling, makeOptions(Device::Gpu, 4, functions), ".png", tooMany, "/moduleTypes/0"},
        {"doubling on either", doubling, makeOptions(Device::Auto, 4, functions), ".png", tooMany, "/moduleTypes/0"},
        {"doubling on the CPU", doubling, makeOptions(Device::Cpu, 4, functions), ".png", tooMany, "/moduleTypes/0"},
        {"nesting on the GPU", deep, makeOptions(Device::Gpu, 4, functions), ".png", tooDeep, "/moduleTypes/0"},
        {"nesting on either", deep, makeOptions(Device::Auto, 4, functions), ".png", tooDeep, "/moduleTypes/0"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // Reading accepts even the documents that expand or nest too far; it is the render that
        // refuses them.
        const std::unique_ptr<orv::Terrain> read = readTerrain(refusal.document);
        ASSERT_NE(read, nullptr);
        const Rendered rendered = render(*read, refusal.options, refusal.extension);
        EXPECT_FALSE(rendered.succeeded);
        EXPECT_FALSE(rendered.wroteFile);
        EXPECT_EQ(rendered.standardError, "");
        // Asserted, not expected: with no message at all, taking the first one below would read
        // past the end.
        ASSERT_EQ(rendered.messages.get().size(), 1u) << rendered.messages.str();
        const orv::Diagnostic& error = rendered.messages.get()[0];
        EXPECT_EQ(error.severity, Severity::Error);
        EXPECT_EQ(error.text.rfind(refusal.error, 0), 0u) << error.text;
        EXPECT_EQ(error.jsonPointer, refusal.jsonPointer);
    }
}

// At the CPU's limit of 2^20 modules exactly, the CPU computes the heights and
// only the inlined text's size keeps the shader from the driver; one module
// more and both refuse.
TEST(TerrainRendering, TheDriverGetsNothingTheCpuRefusesAndAutoTakesTheCpu)
{
    const orv::Emission functions = orv::Emission::Functions;
    const std::unique_ptr<orv::Terrain> atLimit = readTerrain(orvtest::typeChainDocument(18, 2, 5));
    const std::unique_ptr<orv::Terrain> beyond = readTerrain(orvtest::typeChainDocument(18, 2, 6));
    ASSERT_TRUE(atLimit && beyond);

    // A grid of one sample, so that the size of the graph and not the number of points decides
    // what the render costs.
    const Rendered onCpu = render(*atLimit, makeOptions(Device::Cpu, 1, functions));
    EXPECT_TRUE(onCpu.succeeded) << onCpu.messages.str();
    // Asked for by name, the GPU doesn't fall back to the CPU: the shader's size is an error and
    // the render fails.
    const Rendered onGpu = render(*atLimit, makeOptions(Device::Gpu, 1, functions));
    EXPECT_FALSE(onGpu.succeeded);
    EXPECT_EQ(onGpu.messages.str(),
              "Error: The shader would exceed 256 MiB: the module types inline too many modules\n");
    // With the device left open, the same refusal becomes a note, with the error's text in
    // brackets, and the CPU computes the heights. The text compared runs into the evaluator's line
    // to show that the CPU did take over.
    const Rendered onEither = render(*atLimit, makeOptions(Device::Auto, 1, functions));
    EXPECT_TRUE(onEither.succeeded) << onEither.messages.str();
    EXPECT_TRUE(onEither.wroteFile);
    EXPECT_EQ(onEither.messages.str().rfind("Note: The shader is not given to the GPU driver (The shader would "
                                            "exceed 256 MiB: the module types inline too many modules); the "
                                            "heights are computed on the CPU\nEvaluator: CPU (",
                                            0),
              0u)
        << onEither.messages.str();

    // Beyond the limit the CPU would refuse as well, so the automatic choice has nothing to fall
    // back to. The whole text is compared: the error comes once, without the note about the
    // fallback.
    for (const Device device : {Device::Cpu, Device::Gpu, Device::Auto}) {
        const Rendered refused = render(*beyond, makeOptions(device, 1, functions));
        EXPECT_FALSE(refused.succeeded) << orv::render::getDeviceName(device);
        EXPECT_EQ(refused.messages.str(), "Error: The graph expands to more than 1048576 modules\n");
    }
}

using TerrainRenderingOnTheGpu = RenderTest;

// The fixture skips or fails this test when no driver is found, so the body can count on one. The
// driver's own name goes into the expected messages, which lets the test hold on software and
// hardware renderers alike.
TEST_F(TerrainRenderingOnTheGpu, GpuRendersOnTheDriverAndAutoOnAHardwareOne)
{
    const std::unique_ptr<orv::Terrain> terrain = readTerrain(readText(ORV_EXAMPLES "/terrain.orv.json"));
    std::string why;
    const std::string driver = orv::render::findGpuRenderer(orv::render::GlApi::Desktop, why).value_or("");
    const Rendered onGpu = render(*terrain, makeOptions(Device::Gpu, 8, orv::Emission::Functions));
    ASSERT_TRUE(onGpu.succeeded) << onGpu.messages.str();
    EXPECT_EQ(onGpu.standardError, "");
    // A device asked for by name needs no explanation, so the renderer's line comes first, without
    // a line about the choice.
    EXPECT_EQ(onGpu.messages.str().rfind("Renderer: " + driver + "\n", 0), 0u) << onGpu.messages.str();
    EXPECT_EQ(onGpu.messages.of(Severity::Note), onGpu.messages.str());

    // On a machine whose only driver is llvmpipe, as the test machines, the CPU.
    const Rendered onEither = render(*terrain, makeOptions(Device::Auto, 8, orv::Emission::Functions));
    ASSERT_TRUE(onEither.succeeded) << onEither.messages.str();
    EXPECT_EQ(onEither.standardError, "");
    EXPECT_EQ(onEither.messages.of(Severity::Note), onEither.messages.str());
    // The automatic choice explains itself first: for a software renderer a note and then the
    // CPU's evaluator line, for a hardware one the device line and then the renderer's. The
    // expected text covers both lines, so the announcement must match what then did the work.
    const std::string expected = orv::render::isSoftwareRenderer(driver)
        ? "Note: The GL renderer is " + driver + ", a software one; the heights are computed on the CPU"
          " (--device gpu renders there)\nEvaluator: CPU ("
        : "Device: GPU, a hardware renderer (--device auto)\nRenderer: " + driver + "\n";
    EXPECT_EQ(onEither.messages.str().rfind(expected, 0), 0u) << onEither.messages.str();
}

// The names are picked to defeat a careless match. "LLVM" and "Mesa" occur in both lists, so
// neither can decide, and "swrast" stands at the end of its name, so looking at the start isn't
// enough.
TEST(TerrainRendering, SoftwareRenderersAreKnownByTheirNames)
{
    for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                                 "SwiftShader Device (Subzero)", "Software Rasterizer"})
        EXPECT_TRUE(orv::render::isSoftwareRenderer(software)) << software;
    for (const char* hardware : {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6)",
                                 "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2"})
        EXPECT_FALSE(orv::render::isSoftwareRenderer(hardware)) << hardware;
}

// Each device's name must lead back to the same device; a name that isn't found gives an empty
// optional, which equals no device.
TEST(TerrainRendering, DevicesHaveTheirNames)
{
    for (const Device device : {Device::Gpu, Device::Cpu, Device::Auto})
        EXPECT_EQ(orv::render::findDevice(orv::render::getDeviceName(device)), device);
    // The lookup minds the case: the upper-case spelling finds nothing.
    EXPECT_FALSE(orv::render::findDevice("GPU"));
}

} // namespace
} // namespace orvtest
