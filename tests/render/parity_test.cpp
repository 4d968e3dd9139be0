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
    /// The figures of `text`; nothing when it does not compile for both.
    optional<Parity> compare(const std::string& label, const std::string& text, double extent = 1)
    {
        DiagnosticList ignored;
        const std::unique_ptr<Terrain> terrain = Terrain::read(text, {}, ignored);
        if (!terrain)
            return nullopt;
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
            if (const optional<Parity> parity = compare(label, generator.generate()))
                figures.push_back(*parity);
        }
    }
    EXPECT_GE(figures.size(), 100u);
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
