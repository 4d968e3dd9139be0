#include "render/rendercommand.h"

#include "render/heightrenderer.h"
#include "render/progressprinter.h"

#include <iomanip>
#include <memory>

namespace orv::render {

namespace {

bool fail(DiagnosticSink& diagnostics, const std::string& error)
{
    diagnostics.error("Error: " + error + "\n");
    return false;
}

void reportStatistics(const HeightStatistics& statistics, DiagnosticSink& diagnostics)
{
    if (statistics.finiteCount == 0) {
        diagnostics.note("Heights: no finite values\n");
    } else {
        diagnostics.note(composeText(std::setprecision(7), "Heights: min ", statistics.min, ", max ",
                                     statistics.max, ", mean ", statistics.mean, "\n"));
    }
    diagnostics.note(composeText("NaN values: ", statistics.nanCount, ", infinite values: ",
                                 statistics.infiniteCount, "\n"));
    if (statistics.nanCount > 0 || statistics.infiniteCount > 0) {
        diagnostics.warning(composeText("Warning: ", statistics.nanCount, " NaN and ", statistics.infiniteCount,
                                        " infinite heights; the picture and the scaled formats show NaN and"
                                        " -infinity as the minimum and +infinity as the maximum\n"));
    }
}

} // namespace

bool checkFormatAndGrid(const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                        DiagnosticSink& diagnostics)
{
    std::string error;
    if (findHeightfieldFormat(outputPath, options, error) == nullptr) {
        return fail(diagnostics, error);
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        return fail(diagnostics, *problem);
    }
    return true;
}

bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, DiagnosticSink& diagnostics)
{
    std::string error;
    const HeightfieldFormat* format = findHeightfieldFormat(outputPath, options, error);
    if (format == nullptr) {
        return fail(diagnostics, error);
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        return fail(diagnostics, *problem);
    }
    optional<Heightfield> heights = source(grid, diagnostics, ProgressPrinter(diagnostics));
    if (!heights) {
        return false;
    }
    const HeightStatistics statistics = HeightStatistics::of(*heights);
    reportStatistics(statistics, diagnostics);
    if (!writeHeightfield(*format, outputPath, *heights, statistics, error)) {
        return fail(diagnostics, error);
    }
    diagnostics.note(composeText("Wrote ", outputPath, " (", grid.size, " x ", grid.size, ", ", format->description,
                                 ")\n"));
    return true;
}

bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, DiagnosticSink& diagnostics)
{
    // The format and the grid are checked before a context is made.
    if (!checkFormatAndGrid(grid, options, outputPath, diagnostics)) {
        return false;
    }
    std::string error;
    std::unique_ptr<HeightRenderer> renderer = HeightRenderer::create(shaderText, functionName, error);
    if (renderer == nullptr) {
        return fail(diagnostics, error);
    }
    diagnostics.note("Renderer: " + renderer->getRendererName() + "\n");
    const HeightSource rendered = [&renderer](const RenderGrid& asked, DiagnosticSink& sink,
                                              const RenderProgress& progress) {
        std::string failure;
        optional<Heightfield> heights = renderer->render(asked, failure, progress);
        if (!heights)
            fail(sink, failure);
        return heights;
    };
    return writeHeightsToFile(rendered, grid, options, outputPath, diagnostics);
}

} // namespace orv::render
