// The CPU's exact gradients against the shader's gradient function: for every
// example, every valid test document and generated ones, the gradients of the
// CPU evaluator and those the gradient function renders on the same 256 x 256
// positions agree within 1e-5 of the gradient's range, as the heights do. The
// range pools both components: the largest finite component the GPU gives
// less the smallest (for a constant gradient, its magnitude). The gradient
// functions take snoise's corner offsets in a form that no compiler can
// regroup or fuse, so the noise's derivatives agree on any GPU; what they
// cannot change is the height code, whose values some derivative rules weigh
// (see kSteepInAValue). Each document's figures are printed, worst first,
// and the worst of those held to 1e-5. The full signature's gradient
// function, with parameters, against the CPU's gradient with the same values,
// likewise.

#include "rendertesting.h"

#include "cpu/evaluator.h"
#include "orv.h"
#include "render/heightrenderer.h"
#include "render/rendergrid.h"
#include "support/documentcases.h"
#include "support/documentgenerator.h"
#include "support/signaturedocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace orv;

constexpr std::uint32_t kSize = 256;
constexpr const char* kFunction = "orv_test_terrain";

// The renderer's one-output form around the gradient function.
const char* const kWrappers = R"(
void orv_test_gradient_height(in vec2 pos, out float value) { vec2 g; orv_test_terrain_gradient(pos, value, g); }
void orv_test_gradient_x(in vec2 pos, out float value)
{ float h; vec2 g; orv_test_terrain_gradient(pos, h, g); value = g.x; }
void orv_test_gradient_y(in vec2 pos, out float value)
{ float h; vec2 g; orv_test_terrain_gradient(pos, h, g); value = g.y; }
)";

// The documents whose gradients weigh a value of the height code by a rule
// steep in that value. The GPU's compiler may regroup the height's text
// (llvmpipe computes snoise's dot(v, C.yy) as (v.x + v.y) * C.y and dot(i,
// C.xx) likewise), while the CPU's heights keep the order written, which
// moves the heights by a rounding of the noise position's size (the heights'
// parity, within 1e-5, allows for it); these rules multiply it by their
// steepness. With the CPU's heights grouped as llvmpipe groups them they
// reach 5e-6 (cracks) and 2.5e-6 (terraces): what is left above 1e-5 is that
// difference of the heights. Held to 1e-4.
struct SteepInAValue {
    const char* document;
    const char* rule;
};

constexpr SteepInAValue kSteepInAValue[] = {
    {"terraces", "terrace's rise, whose slope changes by steps / width^2 with the value, and pow of an fbm's value"},
    {"cracks", "cellular2 at the position that warp2 moves by fbm values, its distances through smoothstep"},
    {"shaped, every input", "terrace's rise over a ridged fractal's value, as in terraces"},
    {"shaped, octaves and steps", "terrace's rise over a ridged fractal's value, as in terraces"},
};

const SteepInAValue* findSteepInAValue(const std::string& document)
{
    for (const SteepInAValue& steep : kSteepInAValue) {
        if (document == steep.document)
            return &steep;
    }
    return nullptr;
}

struct Parity {
    std::string document;
    /// The gradients' range over both components; for a constant gradient,
    /// its magnitude.
    double range = 0;
    double worst = 0;
    /// Points where one side is NaN or infinite and the other is not.
    std::size_t undefinedPoints = 0;
    /// The document, for the message of one that fails.
    std::string text;

    double relative() const { return worst / std::max(range, 1e-30); }
};

class GradientParity : public orvtest::RenderTest {
protected:
    optional<render::Heightfield> renderWith(const std::string& shader, const char* function,
                                             const render::RenderGrid& grid, const std::string& label)
    {
        std::string error;
        const auto renderer = render::HeightRenderer::create(shader, function, error);
        EXPECT_NE(renderer, nullptr) << label << ": " << error;
        if (!renderer)
            return nullopt;
        optional<render::Heightfield> heights = renderer->render(grid, error);
        EXPECT_TRUE(heights) << label << ": " << error;
        return heights;
    }

    /// Nothing when the document does not compile for both, when the CPU's
    /// gradient holds an input constant that varies (the two back ends need
    /// not hold the same ones), or, with `onlyDefined`, when the compiler
    /// warns that the GPU's heights may differ from the CPU's.
    optional<Parity> compare(const std::string& label, const std::string& text, bool onlyDefined = false)
    {
        DiagnosticList ignored;
        CompileOptions options;
        options.functionName = kFunction;
        options.gradient = true;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, options, ignored);
        if (!terrain)
            return nullopt;
        if (onlyDefined) {
            DiagnosticList warnings;
            terrain->checkParity(warnings);
            if (!warnings.take().empty())
                return nullopt;
        }
        const optional<std::string> shader = terrain->generateGlsl(options, ignored);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createGradientEvaluator(ignored);
        if (!shader || !evaluator || !evaluator->getHeldGradientInputs().empty())
            return nullopt;
        const render::RenderGrid grid = render::RenderGrid::square(kSize, 0.0, 0.0, 1.0);
        const optional<render::Heightfield> gx = renderWith(*shader + kWrappers, "orv_test_gradient_x", grid, label);
        const optional<render::Heightfield> gy = renderWith(*shader + kWrappers, "orv_test_gradient_y", grid, label);
        const optional<render::Heightfield> heights =
            renderWith(*shader + kWrappers, "orv_test_gradient_height", grid, label);
        if (!gx || !gy || !heights)
            return nullopt;

        // The CPU's gradients on the same positions, rows from the top as the fields hold them.
        std::vector<float> cpuHeights(kSize * kSize), gradients(2 * kSize * kSize);
        evaluator->heightGradientGrid(grid.toRegionGrid(cpu::RowOrder::TopDown), cpuHeights.data(), gradients.data(),
                                      0);
        if (onlyDefined && !heightsAgree(*heights, cpuHeights))
            return nullopt;
        return compareGradients(label, text, *gx, *gy, gradients);
    }

    /// The figures of the GPU's gradients `gx` and `gy` against the CPU's,
    /// two floats per point in the fields' order.
    static Parity compareGradients(const std::string& label, const std::string& text, const render::Heightfield& gx,
                                   const render::Heightfield& gy, const std::vector<float>& gradients)
    {
        Parity parity;
        parity.document = label;
        parity.text = text;
        float low = INFINITY;
        float high = -INFINITY;
        for (std::uint32_t row = 0; row < kSize; ++row) {
            for (std::uint32_t column = 0; column < kSize; ++column) {
                const float gpu[2] = {gx.getHeight(column, row), gy.getHeight(column, row)};
                for (int axis = 0; axis < 2; ++axis) {
                    const float cpu = gradients[2 * (row * kSize + column) + axis];
                    if (!std::isfinite(gpu[axis]) || !std::isfinite(cpu)) {
                        const bool same = (std::isnan(gpu[axis]) && std::isnan(cpu)) || gpu[axis] == cpu;
                        parity.undefinedPoints += same ? 0 : 1;
                        continue;
                    }
                    low = std::min(low, gpu[axis]);
                    high = std::max(high, gpu[axis]);
                    parity.worst = std::max(parity.worst, std::fabs(static_cast<double>(gpu[axis]) - cpu));
                }
            }
        }
        if (low <= high) {
            parity.range = static_cast<double>(high) - low;
            if (parity.range == 0)
                parity.range = std::fabs(static_cast<double>(high));
        }
        return parity;
    }

    // Whether the gradient function's heights are the CPU's within 1e-5 of
    // their range: a generated document whose heights differ is the heights'
    // parity test's (undefined GLSL the compiler cannot see through a link).
    static bool heightsAgree(const render::Heightfield& gpu, const std::vector<float>& cpu)
    {
        float low = INFINITY, high = -INFINITY;
        double worst = 0;
        for (std::uint32_t row = 0; row < kSize; ++row) {
            for (std::uint32_t column = 0; column < kSize; ++column) {
                const float g = gpu.getHeight(column, row);
                const float c = cpu[row * kSize + column];
                if (std::isfinite(g) != std::isfinite(c))
                    return false;
                if (!std::isfinite(g))
                    continue;
                low = std::min(low, g);
                high = std::max(high, g);
                worst = std::max(worst, std::fabs(double(g) - c));
            }
        }
        return low > high || worst <= 1e-5 * std::max(double(high) - low, std::fabs(double(high))) + FLT_MIN;
    }

    void expectAgreement(std::vector<Parity> figures)
    {
        std::sort(figures.begin(), figures.end(),
                  [](const Parity& a, const Parity& b) { return a.relative() > b.relative(); });
        std::printf("%-40s %14s %14s %12s %10s\n", "document", "range", "max |diff|", "of range", "undefined");
        const Parity* worstHeld = nullptr;
        for (const Parity& parity : figures) {
            const SteepInAValue* steep = findSteepInAValue(parity.document);
            std::printf("%-40s %14.6g %14.6g %12.3g %10zu%s\n", parity.document.c_str(), parity.range, parity.worst,
                        parity.relative(), parity.undefinedPoints, steep ? "  (steep in a height value)" : "");
            const double tolerance = steep ? 1e-4 : 1e-5;
            EXPECT_LE(parity.worst, tolerance * parity.range + FLT_MIN)
                << parity.document << (steep ? std::string(": ") + steep->rule : std::string()) << ": " << parity.text;
            if (!steep && !worstHeld)
                worstHeld = &parity;
        }
        if (worstHeld)
            std::printf("worst held to 1e-5: %s, %.3g of its range\n", worstHeld->document.c_str(),
                        worstHeld->relative());
    }
};

// A float as a GLSL literal that reads back as the same float.
std::string glslFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos)
        literal += ".0";
    return literal;
}

// The renderer's one-output forms around the full signature's gradient
// function (NAME_gradient(pos, inputs..., outputs..., gradient)), called with
// `values` for the inputs after the position (their defaults where empty).
std::string fullWrappers(const std::vector<glsl::FunctionParameter>& parameters,
                         const std::vector<std::vector<float>>& values)
{
    std::string declarations;
    std::string arguments = "pos";
    std::string height;
    std::size_t input = 0;
    bool first = true;
    for (const glsl::FunctionParameter& parameter : parameters) {
        const std::string type = parameter.components == 1 ? "float" : "vec" + std::to_string(parameter.components);
        if (parameter.direction == glsl::FunctionParameter::Direction::Out) {
            if (height.empty())
                height = "out_" + parameter.name;
            declarations += type + " out_" + parameter.name + "; ";
            arguments += ", out_" + parameter.name;
            continue;
        }
        if (first) {  // the position
            first = false;
            continue;
        }
        const std::vector<float>& value =
            input < values.size() && !values[input].empty() ? values[input] : parameter.defaultValue;
        ++input;
        std::string literal = parameter.components == 1 ? "" : type + "(";
        for (std::size_t k = 0; k < value.size(); ++k)
            literal += (k == 0 ? "" : ", ") + glslFloat(value[k]);
        arguments += ", " + (parameter.components == 1 ? literal : literal + ")");
    }
    const std::string call = declarations + "vec2 g; " + kFunction + std::string("_gradient(") + arguments + ", g); ";
    return "\nvoid orv_test_gradient_height(in vec2 pos, out float value) { " + call + "value = " + height +
           "; }\n" + "void orv_test_gradient_x(in vec2 pos, out float value) { " + call +
           "value = g.x; }\n" + "void orv_test_gradient_y(in vec2 pos, out float value) { " + call + "value = g.y; }\n";
}

TEST_F(GradientParity, FullSignatureWithParameters)
{
    struct Case {
        std::string name;
        std::string document;
        /// Per input after the position, its value; empty for the default.
        std::vector<std::vector<float>> values;
    };
    const std::vector<Case> cases{
        {"signature, gain and offset", orvtest::signatureDocument(), {{0.25f}, {0.5f, -1.5f}}},
        {"signature, defaults", orvtest::signatureDocument(), {}},
        {"shaped, every input", orvtest::parameterDocument(), {{3.0f}, {6.0f}, {5.0f}, {0.75f, -0.5f}}},
        {"shaped, octaves and steps", orvtest::parameterDocument(), {{}, {4.0f}, {3.0f}}},
    };
    std::vector<Parity> figures;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DiagnosticList messages;
        CompileOptions options;
        options.functionName = kFunction;
        options.gradient = true;
        options.signature = glsl::Signature::Full;
        const std::unique_ptr<Terrain> terrain = Terrain::read(test.document, options, messages);
        ASSERT_TRUE(terrain);
        const optional<std::string> shader = terrain->generateGlsl(options, messages);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createFullGradientEvaluator(messages);
        ASSERT_TRUE(shader && evaluator);
        const std::vector<glsl::FunctionParameter> parameters = terrain->getFunctionParameters(glsl::Signature::Full);
        const std::string wrapped = *shader + fullWrappers(parameters, test.values);
        const render::RenderGrid grid = render::RenderGrid::square(kSize, -1.5, 0.25, 3.0);
        const optional<render::Heightfield> gx = renderWith(wrapped, "orv_test_gradient_x", grid, test.name);
        const optional<render::Heightfield> gy = renderWith(wrapped, "orv_test_gradient_y", grid, test.name);
        const optional<render::Heightfield> heights = renderWith(wrapped, "orv_test_gradient_height", grid, test.name);
        ASSERT_TRUE(gx && gy && heights);

        cpu::Parameters values;
        for (std::size_t k = 0; k < test.values.size(); ++k) {
            if (!test.values[k].empty())
                values.set(k, test.values[k]);
        }
        std::vector<float> cpuHeights(kSize * kSize), gradients(2 * kSize * kSize);
        evaluator->heightGradientGrid(grid.toRegionGrid(cpu::RowOrder::TopDown), values, cpuHeights.data(),
                                      gradients.data(), 0);
        EXPECT_TRUE(heightsAgree(*heights, cpuHeights));
        figures.push_back(compareGradients(test.name, test.document, *gx, *gy, gradients));
    }
    expectAgreement(figures);
}

TEST_F(GradientParity, ExamplesAndTestDocuments)
{
    std::vector<Parity> figures;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        if (const optional<Parity> parity = compare(document.name, orvtest::readText(document.documentPath())))
            figures.push_back(*parity);
    }
    EXPECT_GE(figures.size(), 10u);
    expectAgreement(figures);
}

TEST_F(GradientParity, GeneratedDocuments)
{
    std::vector<Parity> figures;
    orvtest::DocumentGenerator generator(21u);
    for (int index = 0; index < 200; ++index) {
        const std::string label = "seed 21 #" + std::to_string(index);
        if (const optional<Parity> parity = compare(label, generator.generate(), true))
            figures.push_back(*parity);
    }
    EXPECT_GE(figures.size(), 50u);
    expectAgreement(figures);
}

} // namespace
