#include "render/terrainrendering.h"

#include "cpu/evaluator.h"
#include "model/moduletype.h"
#include "orv.h"
#include "render/driverlimits.h"
#include "render/headlesscontext.h"
#include "render/rendercommand.h"
#include "render/shadersource.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orv::render {

namespace {

// Rows evaluated together: enough points for every thread, few enough that
// their positions are a small fraction of the heights.
constexpr std::uint32_t kRowsPerBand = 16;

/// The heights of `evaluator` at the renderer's positions, band by band.
HeightSource cpuSource(const cpu::Evaluator& evaluator, unsigned threads)
{
    return [&evaluator, threads](const RenderGrid& grid, DiagnosticSink& diagnostics,
                                 const RenderProgress& progress) -> optional<Heightfield> {
        try {
            Heightfield heights(grid.size);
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
                evaluator.heights(positions.data(), positions.size(), heights.getRow(firstRow), threads);
                if (progress)
                    progress(band + 1, bands);
            }
            return heights;
        } catch (const std::bad_alloc&) {
            diagnostics.error(composeText("Error: Not enough memory for ", grid.size, " x ", grid.size,
                                          " heights\n"));
            return nullopt;
        }
    };
}

bool renderOnCpu(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath,
                 DiagnosticSink& diagnostics)
{
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain.createEvaluator(diagnostics);
    if (!evaluator)
        return false;
    // The threads of the widest call: a band of the grid.
    const std::size_t bandPoints = std::size_t(std::min(kRowsPerBand, options.grid.size)) * options.grid.size;
    const unsigned threads = cpu::Evaluator::getThreadCount(bandPoints, options.threads);
    diagnostics.note(composeText("Evaluator: CPU (", evaluator->getInstructionSet(), ", ", threads,
                                 threads == 1 ? " thread)\n" : " threads)\n"));
    return writeHeightsToFile(cpuSource(*evaluator, options.threads), options.grid, options.format, outputPath,
                              diagnostics);
}

} // namespace

const char* getDeviceName(Device device)
{
    switch (device) {
    case Device::Gpu:
        return "gpu";
    case Device::Cpu:
        return "cpu";
    case Device::Auto:
        return "auto";
    }
    return "gpu";
}

optional<Device> findDevice(const std::string& name)
{
    for (const Device device : {Device::Gpu, Device::Cpu, Device::Auto}) {
        if (name == getDeviceName(device))
            return device;
    }
    return nullopt;
}

bool renderTerrain(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath,
                   DiagnosticSink& diagnostics)
{
    // Before anything is compiled: a mistyped extension costs nothing.
    if (!checkFormatAndGrid(options.grid, options.format, outputPath, diagnostics))
        return false;
    if (options.device == Device::Cpu)
        return renderOnCpu(terrain, options, outputPath, diagnostics);
    const ModuleType& type = terrain.getType();
    const auto refuse = [&](const DriverLimitProblem& problem) {
        diagnostics.error("Error: " + problem.reason + "\n", terrain.getPointerOf(type));
        return false;
    };
    if (options.device == Device::Auto) {
        // Checked before the shader is made: a shader the driver must not get
        // need not be made at all. What the CPU refuses too is refused at
        // once, with the CPU's message, rather than after the CPU's compiler
        // has expanded a million modules.
        if (const optional<DriverLimitProblem> problem = findDriverLimitProblem(type)) {
            if (problem->refusedByCpu)
                return refuse(*problem);
            diagnostics.note("Note: The shader is not given to the GPU driver (" + problem->reason +
                             "); the heights are computed on the CPU\n");
            return renderOnCpu(terrain, options, outputPath, diagnostics);
        }
    }
    const optional<std::string> shader = terrain.generateGlsl(options.target, diagnostics, options.emit);
    if (!shader)
        return false;
    if (options.device == Device::Gpu) {
        if (const optional<DriverLimitProblem> problem = findDriverLimitProblem(type))
            return refuse(*problem);
    }
    std::string why;
    if (!HeadlessContext::create(getShaderApi(*shader), why)) {
        diagnostics.note("Note: No OpenGL implementation could be used (" + why +
                         "); the heights are computed on the CPU\n");
        return renderOnCpu(terrain, options, outputPath, diagnostics);
    }
    return renderToFile(*shader, type.getName(), options.grid, options.format, outputPath, diagnostics);
}

} // namespace orv::render
