// The shader's gradient function against central differences of its own
// height function on the GPU: on a 256 x 256 grid, at least 99 % of the points
// agree within 1 % of the gradient's range on both axes, for every example
// and test document and a document per built-in (differences at two steps, a point agreeing
// with either). A point that does not is next to a kink when its forward and
// backward differences disagree with each other as much at both steps; the
// figures of each document are printed, with those counts.

#include "rendertesting.h"

#include "model/builtintype.h"
#include "orv.h"
#include "render/heightrenderer.h"
#include "render/rendergrid.h"
#include "support/documentcases.h"
#include "support/documentgenerator.h"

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

// Functions of the renderer's one-output form around the gradient function.
const char* const kWrappers = R"(
void orv_test_gradient_x(in vec2 pos, out float value) { float h; vec2 g; orv_test_terrain_gradient(pos, h, g); value = g.x; }
void orv_test_gradient_y(in vec2 pos, out float value) { float h; vec2 g; orv_test_terrain_gradient(pos, h, g); value = g.y; }
void orv_test_gradient_height(in vec2 pos, out float value) { vec2 g; orv_test_terrain_gradient(pos, value, g); }
)";

struct Figures {
    std::string document;
    double range = 0;
    std::size_t points = 0;
    std::size_t disagreeing = 0;
    /// Of the disagreeing, those where the one-sided differences disagree too.
    std::size_t atKinks = 0;
    /// Points where the gradient function's height is not the height function's.
    std::size_t otherHeights = 0;
    /// Disagreeing points left out: there the heights' rounding alone may
    /// exceed the tolerance at both steps.
    std::size_t unresolved = 0;

    /// 1 when no point could be checked (see unresolved).
    double agreement() const { return points ? 1.0 - double(disagreeing) / double(points) : 1.0; }
};

// The heights at a grid moved by `step` each way.
struct Differences {
    double step;
    optional<render::Heightfield> east, west, north, south;
};

class GradientFunction : public orvtest::RenderTest {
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

    /// With `onlyDefined`, nothing for a document that the compiler warns of
    /// undefined heights for.
    optional<Figures> compare(const std::string& label, const std::string& text, double extent,
                              Emission emission = Emission::Inline, bool onlyDefined = false)
    {
        DiagnosticList messages;
        CompileOptions options;
        options.functionName = kFunction;
        options.gradient = true;
        options.emit = emission;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, options, messages);
        if (!terrain)
            return nullopt;
        if (onlyDefined) {
            DiagnosticList warnings;
            terrain->checkParity(warnings);
            if (!warnings.take().empty())
                return nullopt;
        }
        const optional<std::string> generated = terrain->generateGlsl(options, messages);
        if (!generated) {
            // Only what has no shader without the gradient either, or a port
            // whose name is too long for its derivatives' names.
            CompileOptions plain = options;
            plain.gradient = false;
            std::string texts;
            for (const Diagnostic& diagnostic : messages.get())
                texts += diagnostic.text;
            EXPECT_TRUE(!terrain->generateGlsl(plain, messages) ||
                        texts.find("cannot be used as a GLSL name") != std::string::npos)
                << label << ": " << texts;
            return nullopt;
        }
        const std::string shader = *generated + kWrappers;
        const auto grid = [&](double dx, double dy) { return render::RenderGrid::square(kSize, dx, dy, extent); };
        const optional<render::Heightfield> gx = renderWith(shader, "orv_test_gradient_x", grid(0, 0), label);
        const optional<render::Heightfield> gy = renderWith(shader, "orv_test_gradient_y", grid(0, 0), label);
        const optional<render::Heightfield> own = renderWith(shader, "orv_test_gradient_height", grid(0, 0), label);
        const optional<render::Heightfield> height = renderWith(shader, kFunction, grid(0, 0), label);
        if (!gx || !gy || !own || !height)
            return nullopt;
        // Two steps, a 16th and a 256th of the spacing, exact in binary: the
        // larger loses less to the heights' rounding, the smaller to the
        // curvature of many octaves.
        std::vector<Differences> differences;
        for (const double step : {extent / kSize / 16, extent / kSize / 256}) {
            Differences d{step, renderWith(shader, kFunction, grid(step, 0), label),
                          renderWith(shader, kFunction, grid(-step, 0), label),
                          renderWith(shader, kFunction, grid(0, step), label),
                          renderWith(shader, kFunction, grid(0, -step), label)};
            if (!d.east || !d.west || !d.north || !d.south)
                return nullopt;
            differences.push_back(std::move(d));
        }

        Figures figures{label};
        double low = INFINITY;
        double high = -INFINITY;
        for (std::uint32_t row = 0; row < kSize; ++row) {
            for (std::uint32_t column = 0; column < kSize; ++column) {
                for (const float g : {gx->getHeight(column, row), gy->getHeight(column, row)}) {
                    if (std::isfinite(g)) {
                        low = std::min(low, double(g));
                        high = std::max(high, double(g));
                    }
                }
            }
        }
        // A constant gradient (0 for a flat function) is measured by its
        // magnitude, at least 1.
        figures.range = low < high ? high - low : std::max({std::fabs(low), std::fabs(high), 1.0});
        const double tolerance = 0.01 * figures.range;
        for (std::uint32_t row = 0; row < kSize; ++row) {
            for (std::uint32_t column = 0; column < kSize; ++column) {
                // Two NaNs are the same height, though they compare unequal.
                const float ownHeight = own->getHeight(column, row), plainHeight = height->getHeight(column, row);
                const bool same = ownHeight == plainHeight || (std::isnan(ownHeight) && std::isnan(plainHeight));
                figures.otherHeights += same ? 0 : 1;
                ++figures.points;
                const double h = height->getHeight(column, row);
                bool agrees = false;
                bool kink = true;
                bool resolved = false;
                for (const Differences& d : differences) {
                    // The positions' own spans, as the floats the GPU was given.
                    const std::uint32_t fromBottom = kSize - 1 - row;
                    const double spanX =
                        double(grid(d.step, 0).getPositionX(column)) - double(grid(-d.step, 0).getPositionX(column));
                    const double spanY = double(grid(0, d.step).getPositionY(fromBottom)) -
                                         double(grid(0, -d.step).getPositionY(fromBottom));
                    const double e = d.east->getHeight(column, row), w = d.west->getHeight(column, row);
                    const double n = d.north->getHeight(column, row), s = d.south->getHeight(column, row);
                    // What rounding the heights alone may make of a difference.
                    const double rounding =
                        4 * FLT_EPSILON *
                        std::max({std::fabs(e), std::fabs(w), std::fabs(n), std::fabs(s)}) /
                        std::min(std::fabs(spanX), std::fabs(spanY));
                    resolved = resolved || rounding <= tolerance;
                    agrees = agrees || (std::fabs(gx->getHeight(column, row) - (e - w) / spanX) <= tolerance &&
                                        std::fabs(gy->getHeight(column, row) - (n - s) / spanY) <= tolerance);
                    // Forward and backward differences that disagree as much.
                    kink = kink && (std::fabs((e - h) - (h - w)) / (spanX / 2) > tolerance ||
                                    std::fabs((n - h) - (h - s)) / (spanY / 2) > tolerance);
                }
                if (agrees)
                    continue;
                if (!resolved) {
                    // Heights so large that their differences may be rounding.
                    --figures.points;
                    ++figures.unresolved;
                    continue;
                }
                ++figures.disagreeing;
                figures.atKinks += kink ? 1 : 0;
            }
        }
        return figures;
    }

    void expectAgreement(std::vector<Figures> all)
    {
        std::sort(all.begin(), all.end(), [](const Figures& a, const Figures& b) { return a.agreement() < b.agreement(); });
        std::printf("%-40s %12s %10s %12s %8s %12s %10s\n", "document", "range", "agreeing", "disagreeing",
                    "at kinks", "other height", "unresolved");
        for (const Figures& figures : all) {
            std::printf("%-40s %12.5g %9.3f%% %12zu %8zu %12zu %10zu\n", figures.document.c_str(), figures.range,
                        100 * figures.agreement(), figures.disagreeing, figures.atKinks, figures.otherHeights,
                        figures.unresolved);
            EXPECT_GE(figures.agreement(), 0.99) << figures.document;
            EXPECT_EQ(figures.otherHeights, 0u) << figures.document;
        }
    }
};

TEST_F(GradientFunction, AgreesWithDifferencesOfTheHeightOnTheExamplesAndTestDocuments)
{
    std::vector<Figures> all;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        // The types' functions call each other's gradient functions.
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            const std::string label = document.name + (emission == Emission::Inline ? " inline" : " functions");
            if (const optional<Figures> figures =
                    compare(label, orvtest::readText(document.documentPath()), 1.0, emission))
                all.push_back(*figures);
        }
    }
    EXPECT_GE(all.size(), 16u);
    expectAgreement(all);
}

TEST_F(GradientFunction, AgreesWithDifferencesOfTheHeightOnGeneratedDocuments)
{
    std::vector<Figures> all;
    orvtest::DocumentGenerator generator(21u);
    for (int index = 0; index < 200; ++index) {
        const std::string label = "seed 21 #" + std::to_string(index);
        const std::string text = generator.generate();
        if (const optional<Figures> figures = compare(label, text, 1.0, Emission::Inline, true))
            all.push_back(*figures);
    }
    EXPECT_GE(all.size(), 40u);
    expectAgreement(all);
}

// The position (times 3, less 1.5, so that it crosses 0) into every input of
// the built-in that takes a position, a value to shape, cellular2's jitter or
// warp2's amount; its other parameters keep their defaults but for four
// octaves. A vector result is summed up.
std::string documentUsing(const BuiltinDefinition& builtin)
{
    static const char* const sources[] = {"d.x", "centred.result", "v3.m", "v4.m"};
    // Kept: what carries no derivative (the seed, the fractal loops' and the
    // shaping functions' parameters), and the edges, which position-fed would
    // meet the value they bound.
    static const char* const fixed[] = {"seed", "octaves", "lacunarity", "gain", "h", "offset", "steps", "smoothness",
                                        "bias", "minedge", "maxedge", "edge", "min", "max", "strength"};
    // Four octaves: the finest a 32nd of the grid's spacing, which the
    // differences still resolve.
    std::string inputs;
    for (const BuiltinInput& input : builtin.inputs) {
        if (std::string(input.name) == "octaves") {
            inputs += std::string(inputs.empty() ? "" : ", ") + "\"octaves\": 4";
            continue;
        }
        if (std::find(std::begin(fixed), std::end(fixed), std::string(input.name)) != std::end(fixed) &&
            builtin.inputs.size() > 1)
            continue;
        inputs += std::string(inputs.empty() ? "" : ", ") + "\"" + input.name + "\": \"" + sources[input.width - 1] +
                  "\"";
    }
    const BuiltinOutput& output = builtin.outputs[0];
    static const char* const demuxes[] = {"", "demux2", "demux3", "demux4"};
    std::string reduction;
    std::string source = std::string("m.") + output.name;
    if (output.width > 1) {
        reduction = std::string(R"(, {"name": "r", "type": ")") + demuxes[output.width - 1] +
                    R"(", "inputs": {"m": "m.)" + output.name + R"("}},
            {"name": "sum", "type": "add1", "inputs": {"lhs": "r.x", "rhs": "r.y"}})";
        source = "sum.result";
    }
    return std::string(R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")") +
           source + R"("}], "modules": [
        {"name": "centred", "type": "sub2", "inputs": {"lhs": "scaled.result", "rhs": [1.5, 1.25]}},
        {"name": "scaled", "type": "scale2", "inputs": {"v": "inputs.pos", "scalar": 3}},
        {"name": "d", "type": "demux2", "inputs": {"m": "centred.result"}},
        {"name": "v3", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": "d.x"}},
        {"name": "v4", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "z": "d.y", "w": "d.x"}},
        {"name": "m", "type": ")" +
           builtin.name + R"(", "inputs": {)" + inputs + "}}" + reduction + "]}]}";
}

TEST_F(GradientFunction, AgreesWithDifferencesOfTheHeightForEveryBuiltin)
{
    std::vector<Figures> all;
    for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
        const optional<Figures> figures = compare(builtin.name, documentUsing(builtin), 1.0);
        EXPECT_TRUE(figures) << builtin.name;
        if (figures)
            all.push_back(*figures);
    }
    expectAgreement(all);
}

} // namespace
