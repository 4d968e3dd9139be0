// `orv --render`: the command line's way to the renderer, for every target.

#include "rendertesting.h"
#include "support/documentcases.h"
#include "support/runorv.h"

#include "cpu/evaluator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using orvtest::RunResult;

/// Removes a render's heightmap and the record beside it.
void removeRender(const std::string& path)
{
    std::remove(path.c_str());
    std::remove((path + ".json").c_str());
}

std::vector<float> readFloats(const std::string& path)
{
    const std::string bytes = orvtest::readText(path);
    std::vector<float> heights(bytes.size() / sizeof(float));
    std::memcpy(heights.data(), bytes.data(), heights.size() * sizeof(float));
    return heights;
}

using RenderOptionOnTheGpu = orvtest::RenderTest;

TEST_F(RenderOptionOnTheGpu, WritesTheGridItIsAskedFor)
{
    const std::string output = orvtest::writeTempFile("", ".f32");
    const RunResult result = orvtest::runOrv({"--render", output, "--device", "gpu", "--size", "8", "--origin", "-3",
                                              "2.5", "--extent", "40", ORV_EXAMPLES "/terrain.orv.json"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Renderer: ", 0), 0u) << result.err;
    EXPECT_EQ(readFloats(output).size(), 64u);
    removeRender(output);
}

// The default device is auto, which says on standard error what it chose.
TEST(RenderOption, ChoosesTheDeviceAsAutoDoesByDefault)
{
    const orvtest::TempDirectory folder;
    const auto render = [&folder](std::vector<std::string> options) {
        std::vector<std::string> arguments{"--render", folder.path() + "/terrain.f32", "--size", "8"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(ORV_EXAMPLES "/terrain.orv.json");
        const RunResult result = orvtest::runOrv(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.err.substr(0, result.err.find('\n') + 1);
    };
    const std::string chosen = render({});
    EXPECT_EQ(chosen, render({"--device", "auto"}));
    EXPECT_TRUE(chosen.rfind("Device: GPU", 0) == 0 || chosen.rfind("Note: The GL renderer is ", 0) == 0 ||
                chosen.rfind("Note: No OpenGL implementation could be used", 0) == 0)
        << chosen;
}

TEST(RenderOption, RefusesWhatItCannotWrite)
{
    const RunResult result = orvtest::runOrv({"--render", "/tmp/terrain.bmp", ORV_EXAMPLES "/terrain.orv.json"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Unknown output format \".bmp\""), std::string::npos) << result.err;
}

// The grid's numbers in any decimal spelling: leading zeros, signs, points
// and exponents mean what they say.
TEST(RenderOption, ReadsTheGridInDecimal)
{
    const orvtest::TempDirectory folder;
    const auto render = [&folder](std::vector<std::string> arguments) {
        const std::string output = folder.path() + "/terrain.f32";
        arguments.insert(arguments.begin(), {"--render", output, "--device", "cpu"});
        arguments.push_back(ORV_EXAMPLES "/terrain.orv.json");
        const RunResult result = orvtest::runOrv(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<float> heights = readFloats(output);
        removeRender(output);
        return heights;
    };
    EXPECT_EQ(render({"--size", "00016"}).size(), 16u * 16u);
    const std::vector<float> plain = render({"--size", "8", "--origin", "-50", "-50", "--extent", "100"});
    ASSERT_EQ(plain.size(), 64u);
    EXPECT_EQ(render({"--size", "008", "--origin", "-5e1", "-050.0", "--extent", "1E2"}), plain);
    EXPECT_EQ(render({"--size", "8", "--origin", "-.5e2", "-500000e-4", "--extent", "+100."}), plain);
    EXPECT_NE(render({"--size", "8", "--extent", "100"}), plain);
}

// The heights of a 64 x 64 grid over 100 x 100 that `orv --render` computes for
// the document at `path` with `options`; empty after a failure.
std::vector<float> renderGrid(const std::string& path, std::vector<std::string> options)
{
    const std::string output = orvtest::writeTempFile("", ".f32");
    for (const std::string argument :
         {"--render", output.c_str(), "--device", "gpu", "--size", "64", "--extent", "100", path.c_str()})
        options.push_back(argument);
#ifdef ORV_SANITIZED
    // LeakSanitizer 14 dies at the exit of some of these processes ("Tracer
    // caught signal 11") on the dynamic thread-local storage that Mesa's GL ES
    // driver leaves, whatever orv allocated; the leaks of the render path are
    // checked in the renderer's own tests, in process.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 " + orvtest::shellQuoted(orvtest::orvBinary());
    for (const std::string& option : options)
        command += " " + orvtest::shellQuoted(option);
    const RunResult result = orvtest::runShell(command);
#else
    const RunResult result = orvtest::runOrv(options);
#endif
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<float> heights = readFloats(output);
    removeRender(output);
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

// ORV_CPU_LEVEL picks the block loops, and the note names them; a level that
// the processor lacks leaves the fastest. The heights are the same.
TEST(RenderOption, TheEnvironmentChoosesTheCpuInstructionSet)
{
    const std::vector<std::string> grid = {"--device", "cpu", "--size", "40", "--extent", "3",
                                           ORV_EXAMPLES "/terrain.orv.json"};
    const auto render = [&grid](const std::string& level, const std::string& file) {
        std::string command = "ORV_CPU_LEVEL=" + level + " " + orvtest::shellQuoted(orvtest::orvBinary()) +
                              " --render " + orvtest::shellQuoted(file);
        for (const std::string& argument : grid)
            command += " " + orvtest::shellQuoted(argument);
        return orvtest::runShell(command);
    };
    const std::string baselineFile = orvtest::writeTempFile("", ".f32");
    const RunResult baseline = render("baseline", baselineFile);
    EXPECT_EQ(baseline.status, 0) << baseline.err;
    EXPECT_EQ(baseline.err.rfind("Evaluator: CPU (baseline, ", 0), 0u) << baseline.err;
    const std::string fastestFile = orvtest::writeTempFile("", ".f32");
    const RunResult unknown = render("sse9", fastestFile);
    EXPECT_EQ(unknown.status, 0) << unknown.err;
    EXPECT_EQ(unknown.err.rfind("Evaluator: CPU (" + orv::cpu::Evaluator::getInstructionSets().front() + ", ", 0), 0u)
        << unknown.err;
    EXPECT_EQ(readFloats(baselineFile), readFloats(fastestFile));
}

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
    ASSERT_EQ(orvtest::runOrv(withGrid({"--render", gpuFile, "--device", "gpu"})).status, 0);
    const RunResult cpu = orvtest::runOrv(withGrid({"--render", cpuFile, "--device", "cpu"}));
    EXPECT_EQ(cpu.status, 0) << cpu.err;
    EXPECT_EQ(cpu.err.rfind("Evaluator: CPU (", 0), 0u) << cpu.err;
    // No EGL vendor to load: the heights come from the CPU, with a note.
    std::string command = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " +
                          orvtest::shellQuoted(orvtest::orvBinary()) + " --render " +
                          orvtest::shellQuoted(fallbackFile) + " --device gpu";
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
        removeRender(file);
}

} // namespace

namespace {

// A document of one type whose every height is NaN: a modulo by 0.
const char* const kNanDocument = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
    "outputs": [{"name": "height", "source": "m.result"}],
    "modules": [{"name": "m", "type": "mod", "inputs": {"dividend": 1, "divisor": 0}}]}]})";


/// What a run of `orv` with `arguments` wrote to standard error, its status
/// and its peak resident memory in KiB.
struct MeasuredRun {
    std::string err;
    int status = -1;
    long peakKib = 0;
};

MeasuredRun runMeasured(const std::vector<std::string>& arguments)
{
    const std::string errPath = orvtest::writeTempFile("", ".err");
    std::vector<std::string> words = {orvtest::orvBinary()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    MeasuredRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (err < 0 || dup2(err, 2) < 0 || dup2(err, 1) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKib = usage.ru_maxrss;
    }
    run.err = orvtest::readText(errPath);
    std::remove(errPath.c_str());
    return run;
}

// The driver expands the type functions into their calls: the 2^24 modules
// that the CPU refuses never reach it, whichever emission, in bounded memory
// (a few MB; the driver, given the shader, grew to 18.7 GB).
TEST(RenderOption, TheDriverNeverGetsWhatTheCpuRefuses)
{
    const std::string document = orvtest::writeTempFile(orvtest::typeChainDocument(22, 2));
    const std::string output = orvtest::writeTempFile("", ".png");
    removeRender(output);
    const std::string expected = document + ": at /moduleTypes/0: Error: The graph expands to more than 1048576 modules\n";
    for (const std::string device : {"gpu", "auto"}) {
        SCOPED_TRACE(device);
        const MeasuredRun run = runMeasured({"--render", output, "--emit", "functions", "--device", device, document});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, expected);
        EXPECT_LT(run.peakKib, 200 * 1024);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    std::remove(document.c_str());
}

// Errors and warnings start with the document's name, as the compile messages
// do; what the render did stays as it always was.
TEST(RenderOption, ProblemsStartWithTheDocumentsName)
{
    const std::string document = orvtest::writeTempFile(kNanDocument);
    const std::string output = orvtest::writeTempFile("", ".f32");
    const RunResult nan = orvtest::runOrv({"--render", output, "--size", "4", "--device", "cpu", document});
    EXPECT_EQ(nan.status, 0) << nan.err;
    EXPECT_NE(nan.err.find("Evaluator: CPU ("), std::string::npos) << nan.err;
    EXPECT_NE(nan.err.find("\nHeights: no finite values\nNaN values: 16, infinite values: 0\n" + document +
                           ": Warning: 16 NaN and 0 infinite heights; "),
              std::string::npos)
        << nan.err;
    EXPECT_NE(nan.err.find("\nWrote " + output + " (4 x 4, raw 32-bit float)\n"), std::string::npos) << nan.err;

    const RunResult unwritable =
        orvtest::runOrv({"--render", output + ".missing/terrain.f32", "--size", "4", "--device", "cpu", document});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find(document + ": Error: "), std::string::npos) << unwritable.err;
    for (const std::string& file : {document, output})
        removeRender(file);
}

// Under a one-CPU affinity, as `taskset -c N` gives, the evaluator runs on
// one thread, and says so.
TEST(RenderOption, TheThreadCountPrintedIsTheOneUsed)
{
    if (!std::filesystem::exists("/usr/bin/taskset"))
        GTEST_SKIP() << "no taskset";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    const std::string output = orvtest::writeTempFile("", ".f32");
    const RunResult result = orvtest::runShell("/usr/bin/taskset -c " + std::to_string(first) + " " +
                                               orvtest::shellQuoted(orvtest::orvBinary()) + " --render " +
                                               orvtest::shellQuoted(output) + " --size 256 --device cpu " +
                                               orvtest::shellQuoted(ORV_EXAMPLES "/terrain.orv.json"));
    removeRender(output);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string evaluatorLine = result.err.substr(0, result.err.find('\n'));
    const std::string oneThread = ", 1 thread)";
    ASSERT_GT(evaluatorLine.size(), oneThread.size()) << result.err;
    EXPECT_EQ(evaluatorLine.substr(evaluatorLine.size() - oneThread.size()), oneThread) << result.err;
}

// Without an OpenGL implementation, auto takes the CPU with the same note as
// gpu does.
TEST(RenderOption, AutoTakesTheCpuWithoutOpenGl)
{
    const std::string output = orvtest::writeTempFile("", ".f32");
    const RunResult result = orvtest::runShell(
        "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + orvtest::shellQuoted(orvtest::orvBinary()) +
        " --render " + orvtest::shellQuoted(output) + " --size 8 --device auto " +
        orvtest::shellQuoted(ORV_EXAMPLES "/terrain.orv.json"));
    removeRender(output);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.rfind("Note: No OpenGL implementation could be used (", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("\nEvaluator: CPU ("), std::string::npos) << result.err;
}

} // namespace
