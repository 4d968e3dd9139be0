// The CPU back end against the GPU: for every example, every valid test
// document and a few hundred generated ones, the CPU's heights and those the
// shader renders on the same 256 x 256 positions (the renderer's default grid,
// origin 0 and extent 1) agree within 1e-5 of their range. Each document's
// figures are printed, worst first.

#include "rendertesting.h"

#include "cpu/evaluator.h"
#include "model/moduletype.h"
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

struct Parity {
    std::string document;
    /// The heights' range; for a constant field, its magnitude, since a
    /// range of 0 would leave no room for float rounding.
    double range = 0;
    double worst = 0;
    /// Points where one side is NaN or infinite and the other is not: what
    /// GLSL leaves undefined (pow of a negative base, overflow), which GPUs
    /// answer each their own way.
    std::size_t undefinedPoints = 0;

    double relative() const { return worst / std::max(range, 1e-30); }
};

/// A square of positions: its lower left corner and its side.
struct Region {
    const char* name;
    double originX;
    double originY;
    double extent;

    render::RenderGrid grid() const { return render::RenderGrid::square(256, originX, originY, extent); }
};

constexpr Region kUnitSquare{"", 0.0, 0.0, 1.0};
// Negative positions, and the lattice planes through 0 of every noise.
constexpr Region kAroundOrigin{" around 0", -1.0, -1.0, 2.0};

class CpuGpuParity : public orvtest::RenderTest {
protected:
    /// The figures of `text`; nothing when it does not compile for both, or,
    /// with `onlyDefined`, when the compiler warns that the GPU's heights may
    /// differ from the CPU's.
    optional<Parity> compare(const std::string& label, const std::string& text, const Region& region = kUnitSquare,
                             bool onlyDefined = false)
    {
        DiagnosticList ignored;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
        if (!terrain)
            return nullopt;
        if (onlyDefined) {
            DiagnosticList warnings;
            terrain->checkParity(warnings);
            if (!warnings.take().empty())
                return nullopt;
        }
        const optional<std::string> shader = terrain->generateGlsl(glsl::Target::Glsl, ignored);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(ignored);
        if (!shader || !evaluator)
            return nullopt;
        const render::RenderGrid grid = region.grid();
        std::string error;
        const auto renderer = render::HeightRenderer::create(*shader, terrain->getType().getName(), error);
        EXPECT_NE(renderer, nullptr) << label << ": " << error;
        if (!renderer)
            return nullopt;
        const optional<render::Heightfield> rendered = renderer->render(grid, error);
        EXPECT_TRUE(rendered) << label << ": " << error;
        if (!rendered)
            return nullopt;

        Parity parity{label};
        float low = INFINITY;
        float high = -INFINITY;
        for (std::uint32_t row = 0; row < grid.height; ++row) {
            const float y = grid.getPositionY(grid.height - 1 - row);
            for (std::uint32_t column = 0; column < grid.width; ++column) {
                const float gpu = rendered->getHeight(column, row);
                const float cpu = evaluator->height(grid.getPositionX(column), y);
                if (!std::isfinite(gpu) || !std::isfinite(cpu)) {
                    const bool same = (std::isnan(gpu) && std::isnan(cpu)) || gpu == cpu;
                    parity.undefinedPoints += same ? 0 : 1;
                    continue;
                }
                low = std::min(low, gpu);
                high = std::max(high, gpu);
                parity.worst = std::max(parity.worst, std::fabs(static_cast<double>(gpu) - cpu));
            }
        }
        if (low <= high) {
            parity.range = static_cast<double>(high) - low;
            if (parity.range == 0)
                parity.range = std::fabs(static_cast<double>(high));
        }
        return parity;
    }

    void expectAgreement(std::vector<Parity> figures)
    {
        std::sort(figures.begin(), figures.end(),
                  [](const Parity& a, const Parity& b) { return a.relative() > b.relative(); });
        std::printf("%-40s %14s %14s %12s %10s\n", "document", "range", "max |diff|", "of range", "undefined");
        for (const Parity& parity : figures) {
            std::printf("%-40s %14.6g %14.6g %12.3g %10zu\n", parity.document.c_str(), parity.range, parity.worst,
                        parity.relative(), parity.undefinedPoints);
            // GPUs may flush subnormal results to zero, which no range covers.
            EXPECT_LE(parity.worst, 1e-5 * parity.range + FLT_MIN) << parity.document;
        }
    }
};

TEST_F(CpuGpuParity, ExamplesAndTestDocuments)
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

// Each of the later noises on its own, so that none hides behind another's
// range: a type "t" whose position is scaled by 4, then the modules. Each
// case's twin is the 2D noise or fbm2 with its frequencies, whose rounding
// far out bounds the case's there.
struct LaterNoiseCase {
    const char* label;
    const char* modules;
    const char* height;
    const char* twin;
};

const LaterNoiseCase kLaterNoiseCases[] = {
    {"cellular2 f1", R"({"name": "c", "type": "cellular2", "inputs": {"pos": "z.result", "seed": 5}})", "c.f1",
     R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 5}})"},
    {"cellular2 f2, jitter 0.5",
     R"({"name": "c", "type": "cellular2", "inputs": {"pos": "z.result", "seed": 5, "jitter": 0.5}})", "c.f2",
     R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 5}})"},
    {"noise3",
     R"({"name": "d", "type": "demux2", "inputs": {"m": "z.result"}},
        {"name": "l", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 7.5}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "l.m", "seed": 4}})",
     "n.result", R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 4}})"},
    // On the planes z = 0 and z = 0.5 the grid's positions lie on faces of the
    // simplices, where the GPU's rounding of the skew picks another simplex
    // than the CPU's now and then.
    {"noise3 at z 0",
     R"({"name": "d", "type": "demux2", "inputs": {"m": "z.result"}},
        {"name": "l", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "l.m", "seed": 4}})",
     "n.result", R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 4}})"},
    {"noise3 at z 0.5",
     R"({"name": "d", "type": "demux2", "inputs": {"m": "z.result"}},
        {"name": "l", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "l.m", "seed": 4}})",
     "n.result", R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 4}})"},
    {"noise3 at (x, -y, y)",
     R"({"name": "d", "type": "demux2", "inputs": {"m": "z.result"}},
        {"name": "e", "type": "negate", "inputs": {"source": "d.y"}},
        {"name": "l", "type": "mux3", "inputs": {"x": "d.x", "y": "e.result", "z": "d.y"}},
        {"name": "n", "type": "noise3", "inputs": {"pos": "l.m", "seed": 4}})",
     "n.result", R"({"name": "n", "type": "noise2", "inputs": {"pos": "z.result", "seed": 4}})"},
    {"billow2", R"({"name": "b", "type": "billow2", "inputs": {"pos": "z.result", "seed": 1, "octaves": 6}})",
     "b.result", R"({"name": "n", "type": "fbm2", "inputs": {"pos": "z.result", "seed": 1, "octaves": 6}})"},
    {"turbulence2",
     R"({"name": "b", "type": "turbulence2", "inputs": {"pos": "z.result", "seed": 2, "lacunarity": 2.2}})",
     "b.result", R"({"name": "n", "type": "fbm2", "inputs": {"pos": "z.result", "seed": 2, "lacunarity": 2.2}})"},
    {"warp2 x",
     R"({"name": "w", "type": "warp2", "inputs": {"pos": "z.result", "seed": 3, "octaves": 4}},
        {"name": "d", "type": "demux2", "inputs": {"m": "w.result"}})",
     "d.x", R"({"name": "n", "type": "fbm2", "inputs": {"pos": "z.result", "seed": 3, "octaves": 4}})"},
    {"warp2 y",
     R"({"name": "w", "type": "warp2", "inputs": {"pos": "z.result", "seed": 3, "octaves": 4}},
        {"name": "d", "type": "demux2", "inputs": {"m": "w.result"}})",
     "d.y", R"({"name": "n", "type": "fbm2", "inputs": {"pos": "z.result", "seed": 4, "octaves": 4}})"},
    // Worley cells of a warped position: the position as the GPU rounds it.
    {"cellular2 f2 - f1 of warp2",
     R"({"name": "w", "type": "warp2", "inputs": {"pos": "z.result", "seed": 3, "octaves": 3, "amount": 0.3}},
        {"name": "c", "type": "cellular2", "inputs": {"pos": "w.result", "seed": 5}},
        {"name": "e", "type": "sub1", "inputs": {"lhs": "c.f2", "rhs": "c.f1"}})",
     "e.result", R"({"name": "n", "type": "fbm2", "inputs": {"pos": "z.result", "seed": 3, "octaves": 3}})"},
};

std::string scaledPositionDocument(const char* modules, const char* height)
{
    return std::string(R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")") +
           height + R"("}], "modules": [{"name": "z", "type": "scale2", "inputs": {"v": "inputs.pos", "scalar": 4}}, )" +
           modules + "]}]}";
}

TEST_F(CpuGpuParity, LaterNoisesEachAgree)
{
    std::vector<Parity> figures;
    for (const Region& region : {kUnitSquare, kAroundOrigin}) {
        for (const LaterNoiseCase& c : kLaterNoiseCases) {
            const std::string label = c.label + std::string(region.name);
            const optional<Parity> parity = compare(label, scaledPositionDocument(c.modules, c.height), region);
            EXPECT_TRUE(parity) << label;
            if (parity)
                figures.push_back(*parity);
        }
    }
    expectAgreement(figures);
}

// Far out, around (1000, 1000), the GPU's rounding of positions that large
// moves the 2D noise itself by up to 1e-3 of its range. Each later noise may
// differ by no more than four times its twin does there: billow's 2|n| - 1
// doubles each octave's difference.
TEST_F(CpuGpuParity, LaterNoisesFarOutDifferNoMoreThanTheTwoDimensionalNoise)
{
    constexpr Region kFarOut{" far out", 250.0, 250.0, 2.0};
    std::printf("%-40s %14s %14s\n", "document", "max |diff|", "twin's");
    for (const LaterNoiseCase& c : kLaterNoiseCases) {
        const optional<Parity> parity = compare(c.label, scaledPositionDocument(c.modules, c.height), kFarOut);
        const optional<Parity> twin = compare(c.label, scaledPositionDocument(c.twin, "n.result"), kFarOut);
        ASSERT_TRUE(parity && twin) << c.label;
        std::printf("%-40s %14.6g %14.6g\n", c.label, parity->worst, twin->worst);
        EXPECT_EQ(parity->undefinedPoints, 0u) << c.label;
        EXPECT_LE(parity->worst, 4 * twin->worst + 1e-5 * parity->range) << c.label;
    }
}

TEST_F(CpuGpuParity, GeneratedDocuments)
{
    std::vector<Parity> figures;
    for (const std::uint32_t seed : {11u, 12u, 13u}) {
        orvtest::DocumentGenerator generator(seed);
        for (int index = 0; index < 200; ++index) {
            const std::string label = "seed " + std::to_string(seed) + " #" + std::to_string(index);
            // Only those the compiler has no parity warning for: the
            // generator's extreme constants (non-integer seeds, overflowing
            // octaves, positions far out) reach some of every catalogue's
            // documents.
            if (const optional<Parity> parity = compare(label, generator.generate(), kUnitSquare, true))
                figures.push_back(*parity);
        }
    }
    EXPECT_GE(figures.size(), 100u);
    expectAgreement(figures);
}

// One type "t" of height `source`, whose `modules` may read the position as
// d.x and d.y, and as i.x and i.y the integers floor(8 * position) - 4, from
// -4 to 3 over the unit square (from -12 to 3 around 0): zeros and negatives
// where GLSL leaves the built-ins undefined. The ranges the cases' comments
// give are those of the unit square.
std::string builtinDocument(const std::string& modules, const std::string& source)
{
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")" +
           source + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "p8", "type": "scale2", "inputs": {"v": "inputs.pos", "scalar": 8}},
        {"name": "q", "type": "demux2", "inputs": {"m": "p8.result"}},
        {"name": "fx", "type": "floor", "inputs": {"source": "q.x"}},
        {"name": "fy", "type": "floor", "inputs": {"source": "q.y"}},
        {"name": "ix", "type": "sub1", "inputs": {"lhs": "fx.result", "rhs": 4}},
        {"name": "iy", "type": "sub1", "inputs": {"lhs": "fy.result", "rhs": 4}},
        {"name": "i", "type": "mux2", "inputs": {"x": "ix.result", "y": "iy.result"}},
        {"name": "j", "type": "demux2", "inputs": {"m": "i.m"}},
        {"name": "cx", "type": "sub1", "inputs": {"lhs": "d.x", "rhs": 0.5}},
        {"name": "cy", "type": "sub1", "inputs": {"lhs": "d.y", "rhs": 0.5}},
        {"name": "centred", "type": "mux2", "inputs": {"x": "cx.result", "y": "cy.result"}},
        )" + modules + "]}]}";
}

struct BuiltinCase {
    const char* label;
    std::string modules;
    const char* source;
};

// The vector results are summed up through a demux, "r".
const BuiltinCase kBuiltinCases[] = {
    {"add4 sub4 mul4", R"({"name": "v", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "z": "j.x", "w": "j.y"}},
     {"name": "a", "type": "add4", "inputs": {"lhs": "v.m", "rhs": [1, 2, 3, 4]}},
     {"name": "s", "type": "sub4", "inputs": {"lhs": "a.result", "rhs": "v.m"}},
     {"name": "m", "type": "mul4", "inputs": {"lhs": "s.result", "rhs": "v.m"}},
     {"name": "r", "type": "demux4", "inputs": {"m": "m.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "r.x", "rhs": "r.w"}})", "h.result"},
    {"div1 by 0", R"({"name": "m", "type": "div1", "inputs": {"lhs": "d.x", "rhs": "j.y"}})", "m.result"},
    {"div2 by 0", R"({"name": "m", "type": "div2", "inputs": {"lhs": "inputs.pos", "rhs": "i.m"}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "r.x", "rhs": "r.y"}})", "h.result"},
    {"div3 by 0", R"({"name": "v", "type": "mux3", "inputs": {"x": "j.x", "y": "j.y", "z": "d.x"}},
     {"name": "m", "type": "div3", "inputs": {"lhs": [1, 2, 3], "rhs": "v.m"}},
     {"name": "r", "type": "demux3", "inputs": {"m": "m.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "r.x", "rhs": "r.y"}})", "h.result"},
    {"div4 by 0", R"({"name": "v", "type": "mux4", "inputs": {"x": "j.x", "y": "j.y", "z": "d.x", "w": "ix.result"}},
     {"name": "m", "type": "div4", "inputs": {"lhs": "v.m", "rhs": "v.m"}},
     {"name": "r", "type": "demux4", "inputs": {"m": "m.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "r.x", "rhs": "r.w"}})", "h.result"},
    // Bases -1 to 0.75 (0 among them) by exponents -2 to 1.5 (0 among them).
    {"pow of negatives and 0", R"({"name": "b", "type": "mul1", "inputs": {"lhs": "j.x", "rhs": 0.25}},
     {"name": "e", "type": "mul1", "inputs": {"lhs": "j.y", "rhs": 0.5}},
     {"name": "m", "type": "pow", "inputs": {"base": "b.result", "exponent": "e.result"}})", "m.result"},
    {"pow", R"({"name": "e", "type": "mul1", "inputs": {"lhs": "d.y", "rhs": 6}},
     {"name": "m", "type": "pow", "inputs": {"base": "cx.result", "exponent": "e.result"}})", "m.result"},
    {"sqrt of negatives", R"({"name": "m", "type": "sqrt", "inputs": {"source": "cx.result"}})", "m.result"},
    {"exp", R"({"name": "s", "type": "mul1", "inputs": {"lhs": "cx.result", "rhs": 20}},
     {"name": "m", "type": "exp", "inputs": {"source": "s.result"}})", "m.result"},
    {"log of 0 and negatives", R"({"name": "m", "type": "log", "inputs": {"source": "j.x"}},
     {"name": "n", "type": "log", "inputs": {"source": "cy.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "m.result", "rhs": "n.result"}})", "h.result"},
    {"sin cos", R"({"name": "s", "type": "mul1", "inputs": {"lhs": "cx.result", "rhs": 20}},
     {"name": "m", "type": "sin", "inputs": {"source": "s.result"}},
     {"name": "n", "type": "cos", "inputs": {"source": "cy.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "m.result", "rhs": "n.result"}})", "h.result"},
    // Angles up to 100000: the reduction by whole turns is in the text.
    {"sin cos of large angles", R"({"name": "s", "type": "mul1", "inputs": {"lhs": "cx.result", "rhs": 200000}},
     {"name": "m", "type": "sin", "inputs": {"source": "s.result"}},
     {"name": "n", "type": "cos", "inputs": {"source": "s.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "m.result", "rhs": "n.result"}})", "h.result"},
    {"floor ceil fract sign negate", R"({"name": "f", "type": "floor", "inputs": {"source": "q.x"}},
     {"name": "c", "type": "ceil", "inputs": {"source": "q.y"}},
     {"name": "r", "type": "fract", "inputs": {"source": "cx.result"}},
     {"name": "s", "type": "sign", "inputs": {"source": "j.y"}},
     {"name": "n", "type": "negate", "inputs": {"source": "f.result"}},
     {"name": "a", "type": "add1", "inputs": {"lhs": "n.result", "rhs": "c.result"}},
     {"name": "b", "type": "add1", "inputs": {"lhs": "r.result", "rhs": "s.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "a.result", "rhs": "b.result"}})", "h.result"},
    {"length2 distance2 dot2", R"({"name": "l", "type": "length2", "inputs": {"v": "centred.m"}},
     {"name": "s", "type": "distance2", "inputs": {"a": "inputs.pos", "b": [0.25, 0.75]}},
     {"name": "o", "type": "dot2", "inputs": {"a": "centred.m", "b": "i.m"}},
     {"name": "a", "type": "add1", "inputs": {"lhs": "l.result", "rhs": "s.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "a.result", "rhs": "o.result"}})", "h.result"},
    {"normalize2 of zero", R"({"name": "m", "type": "normalize2", "inputs": {"v": "i.m"}},
     {"name": "n", "type": "normalize2", "inputs": {"v": "centred.m"}},
     {"name": "a", "type": "demux2", "inputs": {"m": "m.result"}},
     {"name": "b", "type": "demux2", "inputs": {"m": "n.result"}},
     {"name": "s", "type": "add1", "inputs": {"lhs": "a.x", "rhs": "b.y"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "s.result", "rhs": "a.y"}})", "h.result"},
    {"rotate2", R"({"name": "w", "type": "mul1", "inputs": {"lhs": "d.y", "rhs": 30}},
     {"name": "m", "type": "rotate2", "inputs": {"v": "centred.m", "angle": "w.result"}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}},
     {"name": "h", "type": "sub1", "inputs": {"lhs": "r.x", "rhs": "r.y"}})", "h.result"},
    {"length3 dot3", R"({"name": "v", "type": "mux3", "inputs": {"x": "cx.result", "y": "j.y", "z": "d.x"}},
     {"name": "l", "type": "length3", "inputs": {"v": "v.m"}},
     {"name": "o", "type": "dot3", "inputs": {"a": "v.m", "b": [1, -2, 3]}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "l.result", "rhs": "o.result"}})", "h.result"},
    {"terrace", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "steps": 5, "smoothness": "d.y"}})",
     "m.result"},
    // Steps from -4 to 3, and smoothness beyond 0..1.
    {"terrace of no steps", R"({"name": "s", "type": "mul1", "inputs": {"lhs": "cy.result", "rhs": 3}},
     {"name": "m", "type": "terrace", "inputs": {"value": "cx.result", "steps": "j.y", "smoothness": "s.result"}})",
     "m.result"},
    // Empty input ranges where i.x = i.y.
    {"remap", R"({"name": "m", "type": "remap", "inputs": {"value": "d.x", "inmin": "j.x", "inmax": "j.y",
     "outmin": -1, "outmax": 3}})", "m.result"},
    // Values and parameters beyond 0..1 on both sides: the corners of the bias.
    {"bias gain", R"({"name": "v", "type": "mul1", "inputs": {"lhs": "cx.result", "rhs": 1.5}},
     {"name": "w", "type": "mul1", "inputs": {"lhs": "cy.result", "rhs": 1.5}},
     {"name": "t", "type": "add1", "inputs": {"lhs": "v.result", "rhs": 0.5}},
     {"name": "u", "type": "add1", "inputs": {"lhs": "w.result", "rhs": 0.5}},
     {"name": "b", "type": "bias", "inputs": {"value": "t.result", "bias": "u.result"}},
     {"name": "g", "type": "gain", "inputs": {"value": "t.result", "gain": "u.result"}},
     {"name": "h", "type": "add1", "inputs": {"lhs": "b.result", "rhs": "g.result"}})", "h.result"},
};

// Where GLSL leaves a built-in's result undefined, its text defines it and
// the CPU computes that: no point is NaN or infinite, on either side.
TEST_F(CpuGpuParity, BuiltinsAgreeWhereGlslLeavesThemUndefined)
{
    std::vector<Parity> figures;
    for (const Region& region : {kUnitSquare, kAroundOrigin}) {
        for (const BuiltinCase& c : kBuiltinCases) {
            const std::string label = c.label + std::string(region.name);
            const optional<Parity> parity = compare(label, builtinDocument(c.modules, c.source), region);
            ASSERT_TRUE(parity) << label << " does not compile";
            EXPECT_EQ(parity->undefinedPoints, 0u) << label;
            EXPECT_GT(parity->range, 0) << label;
            figures.push_back(*parity);
        }
    }
    expectAgreement(figures);
}

// The GPU is given the positions of the CPU's rule: for corners sampling, far
// from 0, on a rectangular window of a larger grid, a document whose height
// is a coordinate renders the CPU's positions bit for bit, and neighbouring
// regions share their edge samples on the GPU as on the CPU.
TEST_F(CpuGpuParity, CornerPositionsAreTheCpusBitForBit)
{
    render::RenderGrid grid;
    grid.width = 37;
    grid.height = 23;
    grid.originX = 1234.567;
    grid.originY = -765.4321;
    grid.extentX = 3.3;
    grid.extentY = 2.1;
    grid.sampling = cpu::Sampling::Corners;
    render::RenderGrid window = grid;
    window.window = {5, 3, 19, 0};
    render::RenderGrid right = grid;
    right.originX += grid.extentX;
    for (const char* coordinate : {"x", "y"}) {
        SCOPED_TRACE(coordinate);
        DiagnosticList ignored;
        const std::unique_ptr<Terrain> terrain = Terrain::read(
            R"({"moduleTypes": [{"name": "coordinate", "inputs": [{"name": "pos", "type": "2f"}],
                "outputs": [{"name": "height", "source": "split.)" + std::string(coordinate) + R"("}],
                "modules": [{"name": "split", "type": "demux2", "inputs": {"m": "inputs.pos"}}]}]})",
            {}, ignored);
        ASSERT_NE(terrain, nullptr);
        const optional<std::string> shader = terrain->generateGlsl(glsl::Target::Glsl, ignored);
        const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(ignored);
        ASSERT_TRUE(shader && evaluator);
        std::string error;
        const auto renderer = render::HeightRenderer::create(*shader, "coordinate", error);
        ASSERT_NE(renderer, nullptr) << error;
        // Tiles smaller than the grid: their offsets come into the positions too.
        renderer->setTileSize(8);
        for (const render::RenderGrid* part : {&grid, &window, &right}) {
            const optional<render::Heightfield> rendered = renderer->render(*part, error);
            ASSERT_TRUE(rendered) << error;
            std::vector<float> onCpu(std::size_t(part->getColumns()) * part->getRows());
            evaluator->heightGrid(part->toRegionGrid(cpu::RowOrder::TopDown), onCpu.data());
            ASSERT_EQ(rendered->getValues().size(), onCpu.size());
            for (std::size_t index = 0; index < onCpu.size(); ++index)
                ASSERT_EQ(rendered->getValues()[index], onCpu[index]) << index;
        }
        const optional<render::Heightfield> left = renderer->render(grid, error);
        const optional<render::Heightfield> next = renderer->render(right, error);
        ASSERT_TRUE(left && next) << error;
        for (std::uint32_t row = 0; row < grid.height; ++row)
            EXPECT_EQ(left->getHeight(grid.width - 1, row), next->getHeight(0, row)) << "row " << row;
    }
}

} // namespace
