#include "rendering.h"

#include "diagnostics.h"
#include "model/moduletype.h"
#include "orv.h"

#include <iostream>

#ifdef ORV_HAS_RENDER
#include "cpu/evaluator.h"
#include "render/headlesscontext.h"
#include "render/rendercommand.h"
#include "render/shadersource.h"

#include <algorithm>
#include <new>
#include <thread>
#endif

namespace orv {

#ifdef ORV_HAS_RENDER

namespace {

// Rows evaluated together: enough points for every thread, few enough that
// their positions are a small fraction of the heights.
constexpr std::uint32_t kRowsPerBand = 16;

/// The heights of `evaluator` at the renderer's positions, band by band.
render::HeightSource cpuSource(const cpu::Evaluator& evaluator)
{
    return [&evaluator](const render::RenderGrid& grid, std::string& error,
                        const render::RenderProgress& progress) -> optional<render::Heightfield> {
        try {
            render::Heightfield heights(grid.size);
            const std::uint32_t bands = (grid.size + kRowsPerBand - 1) / kRowsPerBand;
            std::vector<cpu::Position> positions;
            for (std::uint32_t band = 0; band < bands; ++band) {
                const std::uint32_t firstRow = band * kRowsPerBand;
                const std::uint32_t rows = std::min(kRowsPerBand, grid.size - firstRow);
                positions.clear();
                for (std::uint32_t row = firstRow; row < firstRow + rows; ++row) {
                    const float y = grid.getPositionY(grid.size - 1 - row);
                    for (std::uint32_t column = 0; column < grid.size; ++column)
                        positions.push_back({grid.getPositionX(column), y});
                }
                // The heightfield's rows run from the top, like the positions.
                evaluator.heights(positions.data(), positions.size(), heights.getRow(firstRow), 0);
                if (progress)
                    progress(band + 1, bands);
            }
            return heights;
        } catch (const std::bad_alloc&) {
            error = "Not enough memory for " + std::to_string(grid.size) + " x " + std::to_string(grid.size) +
                    " heights";
            return nullopt;
        }
    };
}

bool renderOnCpu(const Terrain& terrain, const RenderSettings& settings, const std::string& path,
                 DiagnosticSink& diagnostics)
{
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain.createEvaluator(diagnostics);
    if (!evaluator)
        return false;
    std::cerr << "Evaluator: CPU (" << evaluator->getInstructionSet() << ", "
              << std::max(1u, std::thread::hardware_concurrency()) << " threads)\n";
    return render::writeHeightsToFile(cpuSource(*evaluator), settings.grid, settings.format, path, std::cerr);
}

} // namespace

bool renderTerrain(const Terrain& terrain, const ShaderMaker& makeShader, RenderSettings settings,
                   const std::string& path, DiagnosticSink& diagnostics)
{
    if (settings.origin.size() == 2) {
        settings.grid.originX = settings.origin[0];
        settings.grid.originY = settings.origin[1];
    }
    if (settings.device == "cpu")
        return renderOnCpu(terrain, settings, path, diagnostics);
    const optional<std::string> shader = makeShader();
    if (!shader)
        return false;
    std::string why;
    if (!render::HeadlessContext::create(render::getShaderApi(*shader), why)) {
        std::cerr << "Note: No OpenGL implementation could be used (" << why << "); the heights are computed on "
                  << "the CPU\n";
        return renderOnCpu(terrain, settings, path, diagnostics);
    }
    return render::renderToFile(*shader, terrain.getType().getName(), settings.grid, settings.format, path,
                                std::cerr);
}

#else

bool renderTerrain(const Terrain&, const ShaderMaker&, RenderSettings, const std::string& path, DiagnosticSink&)
{
    std::cerr << "Error: This orv was built without the renderer; cannot write " << path << "\n";
    return false;
}

#endif

} // namespace orv
