// The WGSL target's shaders pass Tint in headless Chromium's WebGPU: every
// example and test document, a document per built-in and generated
// documents, in both emissions; their heights, run as a compute pass over a
// 256 x 256 grid and read back, are the CPU evaluator's within 1e-5 of their
// range. One browser session for all of it. The same with the gradient
// function: the shaders pass, and the heights and gradients it computes are
// those of the CPU's gradient evaluator. Beside it, the names WGSL reserves
// are refused for it alone, and the text keeps WGSL's rules.

#include "cpu/evaluator.h"
#include "model/builtintype.h"
#include "orv.h"
#include "support/documentcases.h"
#include "support/documentgenerator.h"
#include "support/runorv.h"
#include "support/wgslcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orv;

constexpr unsigned kGridSize = 256;

// A value of each width from the position: d.x, the position, and muxes of
// its components.
std::string sourceOfWidth(unsigned width)
{
    static const char* const sources[] = {"d.x", "inputs.pos", "v3.m", "v4.m"};
    return sources[width - 1];
}

// One module of the built-in fed from the position, its first output reduced
// to the height.
std::string documentUsing(const BuiltinDefinition& builtin)
{
    std::string inputs;
    for (const BuiltinInput& input : builtin.inputs)
        inputs += std::string(inputs.empty() ? "" : ", ") + "\"" + input.name + "\": \"" + sourceOfWidth(input.width) +
                  "\"";
    const BuiltinOutput& output = builtin.outputs[0];
    static const char* const demuxes[] = {"", "demux2", "demux3", "demux4"};
    const std::string reduction =
        output.width == 1 ? ""
                          : std::string(R"(, {"name": "r", "type": ")") + demuxes[output.width - 1] +
                                R"(", "inputs": {"m": "m.)" + output.name + "\"}}";
    return std::string(R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")") +
           (output.width == 1 ? std::string("m.") + output.name : "r.x") + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "v3", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "v4", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "z": 0.25, "w": -0.75}},
        {"name": "m", "type": ")" +
           builtin.name + R"(", "inputs": {)" + inputs + "}}" + reduction + "]}]}";
}

CompileOptions wgslOptions(Emission emission = Emission::Inline, const std::string& prefix = "",
                           bool gradient = false)
{
    CompileOptions options;
    options.target = ShaderTarget::wgsl();
    options.emit = emission;
    options.prefix = prefix;
    options.functionName = "terrainHeight";
    options.gradient = gradient;
    return options;
}

// The shaders to validate and the grids to compare, gathered before the one
// browser session; with `gradient`, shaders with the gradient function, which
// the entry points call.
class BrowserJobs {
public:
    explicit BrowserJobs(bool gradient = false) : gradient(gradient) {}

    /// Adds the shader of `text` for each emission; whether it compiled.
    bool addValidated(const std::string& label, const std::string& text, const std::string& prefix = "")
    {
        bool compiled = true;
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            const CompileResult result = compile(text, wgslOptions(emission, prefix, gradient));
            if (!result.shader) {
                compiled = false;
                continue;
            }
            validated.push_back({*result.shader, functionName(), 0, 0, 1, 0, gradient});
            validatedLabels.push_back(label + (emission == Emission::Inline ? " inline" : " functions"));
        }
        return compiled;
    }

    /// Adds the grid of `text` from (origin, origin), its points at the
    /// cells' centres, `spacing` a power of two so that both sides compute
    /// the same positions exactly.
    void addGrid(const std::string& label, const std::string& text, float origin, float spacing)
    {
        DiagnosticList ignored;
        std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
        ASSERT_NE(terrain, nullptr) << label;
        const optional<std::string> shader =
            terrain->generateShader(wgslOptions(Emission::Inline, "", gradient), ignored);
        ASSERT_TRUE(shader) << label;
        grids.push_back({*shader, functionName(), origin, origin, spacing, kGridSize, gradient});
        gridLabels.push_back(label);
        terrains.push_back(std::move(terrain));
    }

    std::string functionName() const { return gradient ? "terrainHeight_gradient" : "terrainHeight"; }

    const bool gradient;
    std::vector<orvtest::WgslGrid> validated;
    std::vector<std::string> validatedLabels;
    std::vector<orvtest::WgslGrid> grids;
    std::vector<std::string> gridLabels;
    std::vector<std::unique_ptr<Terrain>> terrains;
};

void expectSameHeights(const std::string& label, Terrain& terrain, const orvtest::WgslGrid& grid,
                       const orvtest::WgslOutcome& outcome)
{
    DiagnosticList ignored;
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain.createEvaluator(ignored);
    ASSERT_NE(evaluator, nullptr) << label;
    ASSERT_EQ(outcome.heights.size(), std::size_t(grid.size) * grid.size) << label;
    float low = INFINITY;
    float high = -INFINITY;
    double worst = 0;
    for (unsigned row = 0; row < grid.size; ++row) {
        const float y = grid.originY + (static_cast<float>(row) + 0.5f) * grid.spacing;
        for (unsigned column = 0; column < grid.size; ++column) {
            const float x = grid.originX + (static_cast<float>(column) + 0.5f) * grid.spacing;
            const float gpu = outcome.heights[std::size_t(row) * grid.size + column];
            const float cpu = evaluator->height(x, y);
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
}

// One module of `type` fed from the position's components x and y.
std::string oneModule(const std::string& type, const std::string& inputs, const std::string& output)
{
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "m.)" + output + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "m", "type": ")" + type + R"(", "inputs": {)" + inputs + "}}]}]}";
}

// Every example and test document for each emission, the examples prefixed,
// with the full signature and as grids.
void addDocuments(BrowserJobs& jobs)
{
    std::size_t documents = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        documents += jobs.addValidated(document.name, text) ? 1 : 0;
        if (document.directory == ORV_EXAMPLES) {
            EXPECT_TRUE(jobs.addValidated(document.name + " prefixed", text, "terrain_")) << document.name;
            jobs.addGrid(document.name, text, 0.0f, 1.0f / kGridSize);
            CompileOptions full = wgslOptions(Emission::Functions, "", jobs.gradient);
            full.signature = glsl::Signature::Full;
            const CompileResult result = compile(text, full);
            ASSERT_TRUE(result.shader) << document.name;
            jobs.validated.push_back({*result.shader, ""});
            jobs.validatedLabels.push_back(document.name + " full signature");
        }
    }
    EXPECT_GE(documents, 10u);
}

// A document per built-in, plain and prefixed, and its grid.
void addBuiltins(BrowserJobs& jobs)
{
    for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
        EXPECT_TRUE(jobs.addValidated(builtin.name, documentUsing(builtin))) << builtin.name;
        // A seed fed from the position is no integer: the noise's permutations
        // then round where devices differ (the examples and the grids below
        // keep to whole seeds).
        const bool seeded = std::any_of(builtin.inputs.begin(), builtin.inputs.end(),
                                        [](const BuiltinInput& input) { return std::string(input.name) == "seed"; });
        if (!seeded)
            jobs.addGrid(std::string("builtin ") + builtin.name, documentUsing(builtin), -4.0f, 8.0f / kGridSize);
        EXPECT_TRUE(jobs.addValidated(std::string(builtin.name) + " prefixed", documentUsing(builtin), "p_"))
            << builtin.name;
    }
}

void addGeneratedDocuments(BrowserJobs& jobs)
{
    std::size_t generated = 0;
    for (const std::uint32_t seed : {31u, 32u}) {
        orvtest::DocumentGenerator generator(seed);
        for (int index = 0; index < 100; ++index)
            generated += jobs.addValidated("seed " + std::to_string(seed) + " #" + std::to_string(index),
                                           generator.generate())
                             ? 1
                             : 0;
    }
    EXPECT_GE(generated, 30u);
}

// Where WGSL spells a built-in differently from GLSL (mod written out,
// select for ?:, the library's loops and swizzles), over negative
// positions too.
void addWgslSpellings(BrowserJobs& jobs)
{
    const float around = -4.0f;
    const float wide = 8.0f / kGridSize;
    jobs.addGrid("mod", oneModule("mod", R"("dividend": "d.x", "divisor": "d.y")", "result"), around, wide);
    jobs.addGrid("div", oneModule("div1", R"("lhs": "d.x", "rhs": "d.y")", "result"), around, wide);
    jobs.addGrid("pow", oneModule("pow", R"("base": "d.x", "exponent": "d.y")", "result"), around, wide);
    jobs.addGrid("fract", oneModule("fract", R"("source": "d.x")", "result"), around, wide);
    jobs.addGrid("terrace", oneModule("terrace", R"("value": "d.x", "steps": "d.y", "smoothness": 0.3)", "result"),
                 around, wide);
    jobs.addGrid("gain", oneModule("gain", R"("value": "d.x", "gain": "d.y")", "result"), 0.0f, 1.0f / kGridSize);
    jobs.addGrid("sin", oneModule("sin", R"("source": "d.x")", "result"), around, wide);
    jobs.addGrid("rotate2", R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "d.x"}], "modules": [
        {"name": "r", "type": "rotate2", "inputs": {"v": "inputs.pos", "angle": 0.5}},
        {"name": "d", "type": "demux2", "inputs": {"m": "r.result"}}]}]})", around, wide);
    jobs.addGrid("cellular2", oneModule("cellular2", R"("pos": "inputs.pos")", "f2"), around, wide);
    jobs.addGrid("billow2", oneModule("billow2", R"("pos": "inputs.pos")", "result"), around, wide);
    jobs.addGrid("ridged", oneModule("ridgedmultifractal", R"("pos": "inputs.pos")", "result"), around, wide);
    jobs.addGrid("noise3", R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "v", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "v.m"}}]}]})",
                 0.0f, 4.0f / kGridSize);
}

TEST(WgslInChromium, ShadersCompileAndComputeTheCpuHeights)
{
    BrowserJobs jobs;
    addDocuments(jobs);
    addBuiltins(jobs);
    addGeneratedDocuments(jobs);
    addWgslSpellings(jobs);
    // What the browser refuses shows: GLSL's declaration and an int where a float is meant.
    const std::size_t refused = jobs.validated.size();
    jobs.validated.push_back({"fn f() { float x = 1.0; }", ""});
    jobs.validated.push_back({"fn f() { var x: f32 = 1.0; let i: i32 = 2; x = i; }", ""});
    if (HasFailure())
        return;

    const orvtest::WgslBrowserRun run = orvtest::runWgslInBrowser(jobs.validated, jobs.grids);
    if (run.missing)
        GTEST_SKIP() << run.failure << " (scripts/install-deps)";
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.validated.size(), jobs.validated.size());
    for (std::size_t index = refused; index < run.validated.size(); ++index)
        EXPECT_FALSE(run.validated[index].errors.empty()) << jobs.validated[index].shader;
    for (std::size_t index = 0; index < refused; ++index) {
        std::string errors;
        for (const std::string& error : run.validated[index].errors)
            errors += error + "\n";
        EXPECT_TRUE(errors.empty()) << jobs.validatedLabels[index] << "\n" << errors;
    }
    ASSERT_EQ(run.grids.size(), jobs.grids.size());
    for (std::size_t index = 0; index < run.grids.size(); ++index) {
        ASSERT_TRUE(run.grids[index].errors.empty()) << jobs.gridLabels[index] << "\n" << run.grids[index].errors[0];
        expectSameHeights(jobs.gridLabels[index], *jobs.terrains[index], jobs.grids[index], run.grids[index]);
    }
}

// The rules that choose a branch or weigh one input by another, each input
// fed its own value so that a rule which took the wrong operand's
// derivative shows (the built-ins' documents feed every input alike).
void addBranchingRules(BrowserJobs& jobs)
{
    struct Rule {
        const char* label;
        const char* type;
        const char* inputs;
        const char* output;
    };
    static const Rule rules[] = {
        {"min", "min", R"("a": "d.x", "b": "d.y")", "result"},
        {"max", "max", R"("a": "d.x", "b": "d.y")", "result"},
        {"clamp by min", "clamp", R"("x": "d.x", "min": "d.y", "max": 1.5)", "result"},
        {"clamp by max", "clamp", R"("x": "d.x", "min": -1.5, "max": "d.y")", "result"},
        {"abs", "abs", R"("source": "d.x")", "result"},
        {"smoothstep", "smoothstep", R"("value": "d.x", "minedge": "d.y", "maxedge": 2.5)", "result"},
        {"mix", "mix", R"("x": 1.0, "y": "d.y", "a": "d.x")", "result"},
        {"remap", "remap", R"("value": "d.x", "inmin": "d.y", "inmax": 4.5, "outmin": -1, "outmax": "d.x")",
         "result"},
        {"bias", "bias", R"("value": "d.x", "bias": 0.3)", "result"},
        {"sqrt", "sqrt", R"("source": "d.x")", "result"},
        {"log", "log", R"("source": "d.x")", "result"},
        {"exp", "exp", R"("source": "d.x")", "result"},
        {"cos", "cos", R"("source": "d.x")", "result"},
        {"step", "step", R"("edge": "d.y", "value": "d.x")", "result"},
        {"mul1", "mul1", R"("lhs": "d.x", "rhs": "d.y")", "result"},
        {"length2", "length2", R"("v": "inputs.pos")", "result"},
        {"distance2", "distance2", R"("a": "inputs.pos", "b": [0.5, -1.5])", "result"},
        {"dot2", "dot2", R"("a": "inputs.pos", "b": [0.5, -1.5])", "result"},
        {"cellular2 f1 by jitter", "cellular2", R"("pos": "inputs.pos", "jitter": "d.x")", "f1"},
        {"fbm2", "fbm2", R"("pos": "inputs.pos")", "result"},
        {"hybrid", "hybridmultifractal", R"("pos": "inputs.pos")", "result"},
        {"turbulence2", "turbulence2", R"("pos": "inputs.pos")", "result"},
        {"erodedfbm2", "erodedfbm2", R"("pos": "inputs.pos", "strength": 2)", "result"},
    };
    for (const Rule& rule : rules)
        jobs.addGrid(std::string("rule ") + rule.label, oneModule(rule.type, rule.inputs, rule.output), -4.0f,
                     8.0f / kGridSize);
    // Vectors through a demux: the angle and the amount that weigh them.
    const auto throughDemux = [](const std::string& type, const std::string& inputs) {
        return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
            "outputs": [{"name": "height", "source": "e.y"}], "modules": [
            {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
            {"name": "m", "type": ")" +
               type + R"(", "inputs": {)" + inputs + R"(}},
            {"name": "e", "type": "demux2", "inputs": {"m": "m.result"}}]}]})";
    };
    jobs.addGrid("rule rotate2 by angle", throughDemux("rotate2", R"("v": "inputs.pos", "angle": "d.x")"), -4.0f,
                 8.0f / kGridSize);
    jobs.addGrid("rule normalize2", throughDemux("normalize2", R"("v": "inputs.pos")"), -4.0f, 8.0f / kGridSize);
    jobs.addGrid("rule warp2 by amount", throughDemux("warp2", R"("pos": "inputs.pos", "amount": "d.x")"), -4.0f,
                 8.0f / kGridSize);
}

// The ranges and the worst differences of one grid's heights and gradients
// (both components together).
struct GradientParity {
    double heightRange = 0;
    double heightWorst = 0;
    double gradientRange = 0;
    double gradientWorst = 0;
    /// Values that are finite on one side only, or NaN on one only.
    std::size_t undefined = 0;
};

double rangeOf(float low, float high)
{
    if (low > high)
        return 0;
    const double range = static_cast<double>(high) - low;
    return range == 0 ? std::fabs(static_cast<double>(high)) : range;
}

GradientParity compareGradients(const std::string& label, Terrain& terrain, const orvtest::WgslGrid& grid,
                                const orvtest::WgslOutcome& outcome)
{
    GradientParity parity;
    DiagnosticList ignored;
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain.createGradientEvaluator(ignored);
    EXPECT_NE(evaluator, nullptr) << label;
    EXPECT_EQ(outcome.heights.size(), 3 * std::size_t(grid.size) * grid.size) << label;
    if (!evaluator || outcome.heights.size() != 3 * std::size_t(grid.size) * grid.size)
        return parity;
    float heightLow = INFINITY, heightHigh = -INFINITY, gradientLow = INFINITY, gradientHigh = -INFINITY;
    const auto compare = [&](float gpu, float cpu, float& low, float& high, double& worst) {
        if (!std::isfinite(gpu) || !std::isfinite(cpu)) {
            parity.undefined += (std::isnan(gpu) && std::isnan(cpu)) || gpu == cpu ? 0 : 1;
            return;
        }
        low = std::min(low, gpu);
        high = std::max(high, gpu);
        worst = std::max(worst, std::fabs(static_cast<double>(gpu) - cpu));
    };
    for (unsigned row = 0; row < grid.size; ++row) {
        const float y = grid.originY + (static_cast<float>(row) + 0.5f) * grid.spacing;
        for (unsigned column = 0; column < grid.size; ++column) {
            const float x = grid.originX + (static_cast<float>(column) + 0.5f) * grid.spacing;
            const float* gpu = &outcome.heights[3 * (std::size_t(row) * grid.size + column)];
            float gradient[2];
            const float height = evaluator->heightGradient(x, y, gradient);
            compare(gpu[0], height, heightLow, heightHigh, parity.heightWorst);
            compare(gpu[1], gradient[0], gradientLow, gradientHigh, parity.gradientWorst);
            compare(gpu[2], gradient[1], gradientLow, gradientHigh, parity.gradientWorst);
        }
    }
    parity.heightRange = rangeOf(heightLow, heightHigh);
    parity.gradientRange = rangeOf(gradientLow, gradientHigh);
    return parity;
}

// The gradient function (with the type functions' gradient twins) passes Tint
// for every document the height test takes, and computes the CPU gradient
// evaluator's heights and gradients on the same grids.
TEST(WgslInChromium, GradientFunctionsCompileAndComputeTheCpuGradients)
{
    BrowserJobs jobs(true);
    addDocuments(jobs);
    addBuiltins(jobs);
    addGeneratedDocuments(jobs);
    addWgslSpellings(jobs);
    addBranchingRules(jobs);
    // A program that holds the library once: --library only with --gradient
    // has every part that gradient shaders without their library call.
    CompileOptions libraryOnly = wgslOptions(Emission::Inline, "", true);
    libraryOnly.library = glsl::LibraryPlacement::Only;
    const CompileResult library = compile("", libraryOnly);
    ASSERT_TRUE(library.shader);
    for (const char* example : {"craters", "cracks", "eroded", "warp", "terraces"}) {
        CompileOptions omitted = wgslOptions(Emission::Functions, "", true);
        omitted.library = glsl::LibraryPlacement::Omit;
        const CompileResult shader =
            compile(orvtest::readText(std::string(ORV_EXAMPLES) + "/" + example + ".orv.json"), omitted);
        ASSERT_TRUE(shader.shader) << example;
        jobs.validated.push_back({*library.shader + *shader.shader, jobs.functionName(), 0, 0, 1, 0, true});
        jobs.validatedLabels.push_back(std::string(example) + " with the library apart");
    }
    if (HasFailure())
        return;

    const orvtest::WgslBrowserRun run = orvtest::runWgslInBrowser(jobs.validated, jobs.grids);
    if (run.missing)
        GTEST_SKIP() << run.failure << " (scripts/install-deps)";
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.validated.size(), jobs.validated.size());
    for (std::size_t index = 0; index < run.validated.size(); ++index) {
        std::string errors;
        for (const std::string& error : run.validated[index].errors)
            errors += error + "\n";
        EXPECT_TRUE(errors.empty()) << jobs.validatedLabels[index] << "\n" << errors;
    }
    ASSERT_EQ(run.grids.size(), jobs.grids.size());
    std::printf("%-30s %12s %12s %12s %12s %9s\n", "grid", "height range", "max |diff|", "gradient range",
                "max |diff|", "undefined");
    for (std::size_t index = 0; index < run.grids.size(); ++index) {
        const std::string& label = jobs.gridLabels[index];
        ASSERT_TRUE(run.grids[index].errors.empty()) << label << "\n" << run.grids[index].errors[0];
        const GradientParity parity = compareGradients(label, *jobs.terrains[index], jobs.grids[index], run.grids[index]);
        std::printf("%-30s %12.6g %12.6g %12.6g %12.6g %9zu\n", label.c_str(), parity.heightRange, parity.heightWorst,
                    parity.gradientRange, parity.gradientWorst, parity.undefined);
        EXPECT_LE(parity.heightWorst, 1e-5 * parity.heightRange + FLT_MIN) << label;
        EXPECT_LE(parity.gradientWorst, 1e-5 * parity.gradientRange + FLT_MIN) << label;
        EXPECT_EQ(parity.undefined, 0u) << label;
    }
}

// A document whose type has an input and an output beyond the height's,
// named `port`, and is named `typeName`.
std::string documentWithNames(const std::string& typeName, const std::string& port)
{
    return R"({"moduleTypes": [{"name": ")" + typeName + R"(", "inputs": [{"name": "pos", "type": "2f"},
        {"name": ")" + port + R"(", "type": "1f"}], "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
}

TEST(WgslNames, KeywordsOfWgslAreRefusedForItAlone)
{
    // Free in GLSL, reserved, predeclared or called in WGSL.
    for (const std::string name :
         {"fn", "let", "var", "f32", "vec2f", "ptr", "function", "override", "select", "loop", "texture_2d", "unsafe"}) {
        EXPECT_TRUE(compile(documentWithNames("t", name), CompileOptions()).shader) << name;
    }
    // Those and more: GLSL's too, library names, and what is no WGSL identifier.
    for (const std::string name : {"fn", "let", "var", "f32", "vec2f", "mat3x3", "ptr", "function", "override",
                                   "select", "fract", "loop", "texture_2d", "_", "__x", "unsafe", "sine",
                                   "mod289_4"}) {
        const CompileResult port = compile(documentWithNames("t", name), wgslOptions());
        EXPECT_FALSE(port.shader) << name;
        ASSERT_FALSE(port.diagnostics.empty());
        EXPECT_EQ(port.diagnostics.back().text,
                  "Error: Port name \"" + name + "\" of module type \"t\" cannot be used as a WGSL name\n");
        CompileOptions named = wgslOptions();
        named.functionName = name;
        const CompileResult function = compile(documentWithNames("t", "a"), named);
        EXPECT_FALSE(function.shader) << name;
        ASSERT_FALSE(function.diagnostics.empty());
        EXPECT_EQ(function.diagnostics.back().text, "Error: Function name cannot be used as a WGSL name: " + name + "\n");
    }
    // Names of the other languages are WGSL's to take.
    for (const std::string name : {"float2", "lerp", "sampler2D", "uniform_value"})
        EXPECT_TRUE(compile(documentWithNames("t", name), wgslOptions()).shader) << name;
}

TEST(WgslText, KeepsWgslRules)
{
    CompileOptions options = wgslOptions();
    options.prefix = "p_";
    const CompileResult result = compile(documentWithNames("t", "a"), options);
    ASSERT_TRUE(result.shader);
    const std::string& text = *result.shader;
    // Outputs through pointers, the library's overloads named apart.
    EXPECT_NE(text.find("fn terrainHeight(pos_orv_id_0: vec2<f32>, height: ptr<function, f32>){"),
              std::string::npos);
    EXPECT_NE(text.find("*height = height_orv_id_1;\n}"), std::string::npos);
    EXPECT_NE(text.find("fn p_mod289_2(x: vec2<f32>) -> vec2<f32> {"), std::string::npos);
    EXPECT_NE(text.find("fn p_mod289_3(x: vec3<f32>) -> vec3<f32> {"), std::string::npos);
    // Every literal a float: the unlinked default of the extra input and the seed.
    EXPECT_NE(text.find("seed = 0.0;"), std::string::npos);
    for (const char* forbidden : {"float", "#version", "out ", "inout"})
        EXPECT_EQ(text.find(forbidden), std::string::npos) << forbidden;
    ASSERT_TRUE(result.function);
    EXPECT_EQ(result.function->definedNames.front(), "p_mod289_3");
    EXPECT_EQ(result.function->definedNames.back(), "terrainHeight");

    // A type function's outputs are passed as pointers to the caller's variables.
    CompileOptions functions = wgslOptions(Emission::Functions);
    const CompileResult called = compile(orvtest::readText(std::string(ORV_EXAMPLES) + "/hills.orv.json"), functions);
    ASSERT_TRUE(called.shader);
    EXPECT_NE(called.shader->find(", &result);\n"), std::string::npos);
    EXPECT_NE(called.shader->find(": ptr<function, f32>){"), std::string::npos);
}

TEST(WgslLibrary, PartsOnlyInTheShadersThatCallThem)
{
    const CompileResult plain = compile(documentWithNames("t", "a"), wgslOptions());
    ASSERT_TRUE(plain.shader);
    EXPECT_EQ(plain.shader->find("cellular2d"), std::string::npos);
    EXPECT_EQ(plain.shader->find("mod289_4"), std::string::npos);
    CompileOptions options = wgslOptions();
    options.library = glsl::LibraryPlacement::Only;
    const CompileResult library = compile("", options);
    ASSERT_TRUE(library.shader);
    for (const char* name : {"fn snoise3d(", "fn mod289_4(", "fn permute4(", "fn cellular2d(", "fn billow2d(",
                             "fn turbulence2d(", "fn warp2d("})
        EXPECT_NE(library.shader->find(name), std::string::npos) << name;
    options.prefix = "__";
    EXPECT_FALSE(compile("", options).shader);
}

// The gradient function comes after the shader without it, which stays as it
// is but for the library's gradient parts; it takes the height function's
// parameters and the gradient through a pointer.
TEST(WgslGradient, KeepsTheShaderWithoutItBeforeIt)
{
    for (const char* example : {"craters", "hills", "warp", "terraces", "eroded"}) {
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            SCOPED_TRACE(std::string(example) + (emission == Emission::Inline ? " inline" : " functions"));
            const std::string document = orvtest::readText(std::string(ORV_EXAMPLES) + "/" + example + ".orv.json");
            CompileOptions options = wgslOptions(emission, "p_");
            options.functionName = "ground";
            const CompileResult without = compile(document, options);
            options.gradient = true;
            const CompileResult with = compile(document, options);
            ASSERT_TRUE(without.shader && with.shader);
            const std::size_t functions =
                std::min(without.shader->find("//Function of module type"), without.shader->find("fn ground("));
            ASSERT_NE(functions, std::string::npos);
            const std::string libraryText = without.shader->substr(0, functions);
            const std::string code = without.shader->substr(functions);
            EXPECT_EQ(with.shader->substr(0, libraryText.size()), libraryText);
            const std::size_t codeAt = with.shader->find(code, libraryText.size());
            ASSERT_NE(codeAt, std::string::npos);
            // Only the library's gradient parts between the two.
            const std::string added = with.shader->substr(libraryText.size(), codeAt - libraryText.size());
            std::size_t definitions = 0;
            for (std::size_t at = added.find("\nfn "); at != std::string::npos; at = added.find("\nfn ", at + 1)) {
                ++definitions;
                EXPECT_TRUE(added.compare(at, 16, "\nfn p_orv_id_gra") == 0 ||
                            added.compare(at, 16, "\nfn p_orv_id_hes") == 0)
                    << added.substr(at, 40);
            }
            EXPECT_EQ(definitions > 0, !added.empty());
            const std::string after = with.shader->substr(codeAt + code.size());
            EXPECT_NE(after.find("fn ground_gradient(pos_orv_id_0: vec2<f32>, height: ptr<function, f32>, "
                                 "gradient: ptr<function, vec2<f32>>){\n"),
                      std::string::npos);
            EXPECT_EQ(after.find("fn ground("), std::string::npos);
            // Streamed in parts, the same text.
            DiagnosticList ignored;
            const std::unique_ptr<Terrain> terrain = Terrain::read(document, options, ignored);
            ASSERT_NE(terrain, nullptr);
            std::ostringstream streamed;
            EXPECT_TRUE(terrain->writeShader(streamed, options, ignored));
            EXPECT_EQ(streamed.str(), *with.shader);
            // The names it defines, as the description lists them.
            ASSERT_TRUE(with.function);
            EXPECT_EQ(with.function->gradientName, "ground_gradient");
            EXPECT_EQ(with.function->definedNames.back(), "ground_gradient");
            for (const std::string& name : with.function->definedNames)
                EXPECT_NE(with.shader->find("fn " + name + "("), std::string::npos) << name;
            if (emission == Emission::Functions && std::string(example) == "hills") {
                EXPECT_NE(after.find("fn p_orv_id_fn0_gradient(orv_id_16: vec2<f32>, orv_id_dx_orv_id_16: vec2<f32>"),
                          std::string::npos);
                EXPECT_NE(after.find(", &result, &orv_id_dx_result, &orv_id_dy_result);\n"), std::string::npos);
            }
        }
    }
}

// A document with a port `port` beside the position, named `typeName`.
std::string documentWithPort(const std::string& port)
{
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"},
        {"name": ")" + port + R"(", "type": "1f"}], "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
}

// What the gradient function adds to the shader's names is refused with it
// alone: its own name, its parameter beside the full signature's ports, ports
// whose derivative variables would be no WGSL identifier, and names that the
// library's gradient parts take.
TEST(WgslGradient, TheNamesItAddsAreChecked)
{
    struct Case {
        std::string port;
        std::string functionName;
        bool full;
        std::string message;
        std::string prefix;
    };
    const std::string longName(1020, 'a');
    const std::vector<Case> cases = {
        {"gradient", "terrainHeight", true,
         "Error: Port name \"gradient\" of module type \"t\" is the gradient function's own parameter\n", ""},
        {"a", longName, false,
         "Error: The gradient function's name cannot be used as a WGSL name: " + longName + "_gradient\n", ""},
        {longName, "terrainHeight", false,
         "Error: Port name \"" + longName + "\" of module type \"t\" cannot be used as a WGSL name\n", ""},
        // The prefixed name of a gradient part, which a shader that calls it defines.
        {"a", "porv_id_gradient_fbm2d", false,
         "Error: Function name cannot be used as a WGSL name: porv_id_gradient_fbm2d\n", "p"},
        {"porv_id_gradient_fbm2d", "terrainHeight", false,
         "Error: Port name \"porv_id_gradient_fbm2d\" of module type \"t\" cannot be used as a WGSL name\n", "p"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message.substr(0, 60));
        CompileOptions options = wgslOptions(Emission::Inline, test.prefix);
        options.functionName = test.functionName;
        if (test.full)
            options.signature = glsl::Signature::Full;
        EXPECT_TRUE(compile(documentWithPort(test.port), options).shader);
        options.gradient = true;
        const CompileResult refused = compile(documentWithPort(test.port), options);
        EXPECT_FALSE(refused.shader);
        ASSERT_FALSE(refused.diagnostics.empty());
        EXPECT_EQ(refused.diagnostics.back().text, test.message);
    }
    // A gradient twin takes each port with its two derivatives, more than
    // WGSL's 255 parameters for a type of 86 ports (85 would be 255).
    std::string ports = R"({"name": "pos", "type": "2f"})";
    for (int index = 0; index < 84; ++index)
        ports += R"(, {"name": "p)" + std::to_string(index) + R"(", "type": "1f"})";
    const std::string many = R"({"moduleTypes": [{"name": "top", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "h.height"}],
        "modules": [{"name": "h", "type": "many", "inputs": {"pos": "inputs.pos"}}]},
        {"name": "many", "inputs": [)" + ports + R"(], "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
    EXPECT_TRUE(compile(many, wgslOptions(Emission::Functions)).shader);
    EXPECT_TRUE(compile(many, wgslOptions(Emission::Inline, "", true)).shader);
    const CompileResult twin = compile(many, wgslOptions(Emission::Functions, "", true));
    EXPECT_FALSE(twin.shader);
    ASSERT_FALSE(twin.diagnostics.empty());
    EXPECT_EQ(twin.diagnostics.back().text,
              "Error: The WGSL gradient function of module type \"many\" would take 258 parameters, more than "
              "WGSL's 255\n");
    // The full signature's gradient function takes `gradient` beside the
    // ports: one more than a type of 255 ports may.
    std::string widePorts = R"({"name": "pos", "type": "2f"})";
    for (int index = 0; index < 253; ++index)
        widePorts += R"(, {"name": "p)" + std::to_string(index) + R"(", "type": "1f"})";
    const std::string wide = R"({"moduleTypes": [{"name": "wide", "inputs": [)" + widePorts +
                             R"(], "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
    CompileOptions full = wgslOptions();
    full.signature = glsl::Signature::Full;
    EXPECT_TRUE(compile(wide, full).shader);
    full.gradient = true;
    const CompileResult fullGradient = compile(wide, full);
    EXPECT_FALSE(fullGradient.shader);
    ASSERT_FALSE(fullGradient.diagnostics.empty());
    EXPECT_EQ(fullGradient.diagnostics.back().text,
              "Error: The WGSL gradient function of module type \"wide\" would take 256 parameters, more than "
              "WGSL's 255\n");
    // The gradient parts' names take nothing from the document: they start
    // with the generator's own "orv_id_".
    CompileOptions options = wgslOptions(Emission::Inline, "p_", true);
    const CompileResult prefixed = compile(documentWithPort("a"), options);
    ASSERT_TRUE(prefixed.shader);
    EXPECT_NE(prefixed.shader->find(" = p_orv_id_gradient_snoise_portable(pos, seed).xy;\n"), std::string::npos);
}

TEST(WgslCommandLine, TargetListedAndCompiled)
{
    const orvtest::RunResult shader =
        orvtest::runOrv({"--target", "wgsl", "--emit", "functions", std::string(ORV_EXAMPLES) + "/hills.orv.json"});
    EXPECT_EQ(shader.status, 0) << shader.err;
    EXPECT_NE(shader.out.find("fn landscape(pos_orv_id_0: vec2<f32>, height: ptr<function, f32>){"), std::string::npos);
    const orvtest::RunResult types = orvtest::runOrv({"--list-types"});
    EXPECT_EQ(types.status, 0);
    EXPECT_NE(types.out.find("targets: glsl, glsl330, glsl450, es300, hlsl, wgsl"), std::string::npos) << types.out;
    const orvtest::RunResult render =
        orvtest::runOrv({"--target", "wgsl", "--render", "out.png", std::string(ORV_EXAMPLES) + "/hills.orv.json"});
    EXPECT_EQ(render.status, 2);
    EXPECT_NE(render.err.find("draws with a GLSL target, not --target wgsl"), std::string::npos) << render.err;
    const orvtest::RunResult gradient =
        orvtest::runOrv({"--target", "wgsl", "--gradient", std::string(ORV_EXAMPLES) + "/hills.orv.json"});
    EXPECT_EQ(gradient.status, 0) << gradient.err;
    EXPECT_NE(gradient.out.find("fn landscape_gradient(pos_orv_id_0: vec2<f32>, height: ptr<function, f32>, "
                                "gradient: ptr<function, vec2<f32>>){"),
              std::string::npos);
    const orvtest::RunResult described = orvtest::runOrv(
        {"--target", "wgsl", "--gradient", "--describe", std::string(ORV_EXAMPLES) + "/hills.orv.json"});
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_NE(described.out.find("fn landscape_gradient(pos_orv_id_0: vec2<f32>, height: ptr<function, f32>, "
                                 "gradient: ptr<function, vec2<f32>>)\n"),
              std::string::npos)
        << described.out;
}

} // namespace
