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

render::RenderGrid parityGrid(double extent)
{
    return render::RenderGrid::square(256, 0.0, 0.0, extent);
}

class CpuGpuParity : public orvtest::RenderTest {
protected:
    /// The figures of `text`; nothing when it does not compile for both, or,
    /// with `onlyDefined`, when the compiler warns that the GPU's heights may
    /// differ from the CPU's.
    optional<Parity> compare(const std::string& label, const std::string& text, double extent = 1,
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
        const render::RenderGrid grid = parityGrid(extent);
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
            if (const optional<Parity> parity = compare(label, generator.generate(), 1, true))
                figures.push_back(*parity);
        }
    }
    EXPECT_GE(figures.size(), 100u);
    expectAgreement(figures);
}

// One type "t" of height `source`, whose `modules` may read the position as
// d.x and d.y, and as i.x and i.y the integers floor(8 * position) - 4, from
// -4 to 3: zeros and negatives where GLSL leaves the built-ins undefined.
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
    for (const BuiltinCase& c : kBuiltinCases) {
        const optional<Parity> parity = compare(c.label, builtinDocument(c.modules, c.source));
        ASSERT_TRUE(parity) << c.label << " does not compile";
        EXPECT_EQ(parity->undefinedPoints, 0u) << c.label;
        EXPECT_GT(parity->range, 0) << c.label;
        figures.push_back(*parity);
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
