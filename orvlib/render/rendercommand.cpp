#include "render/rendercommand.h"

#include "outputfile.h"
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

std::string describeUnwritable(const OutputFile& file)
{
    return "Couldn't write " + file.getPath() + ": " + file.getError();
}

/// The file of the heights, opened before they are computed so that a path
/// that cannot be written is found at once; null after reporting why not.
std::unique_ptr<OutputFile> openOutput(const std::string& outputPath, DiagnosticSink& diagnostics)
{
    auto file = std::make_unique<OutputFile>(outputPath);
    if (!file->isOpen()) {
        fail(diagnostics, describeUnwritable(*file));
        return nullptr;
    }
    return file;
}

/// writeHeightsToFile's work once the format and the grid are checked and the
/// file is open.
bool writeHeights(const HeightSource& source, const RenderGrid& grid, const HeightfieldFormat& format,
                  OutputFile& file, DiagnosticSink& diagnostics)
{
    optional<Heightfield> heights = source(grid, diagnostics, ProgressPrinter(diagnostics));
    if (!heights) {
        return false;
    }
    const HeightStatistics statistics = HeightStatistics::of(*heights);
    reportStatistics(statistics, diagnostics);
    std::string error;
    if (!writeHeightfield(format, file, *heights, statistics, error)) {
        return fail(diagnostics, error);
    }
    diagnostics.note(composeText("Wrote ", file.getPath(), " (", grid.getColumns(), " x ", grid.getRows(), ", ",
                                 format.description, ")\n"));
    return true;
}

/// The format that `outputPath` and `options` choose, when the grid can be
/// computed too; null after reporting the error.
const HeightfieldFormat* findFormatForGrid(const RenderGrid& grid, const OutputOptions& options,
                                           const std::string& outputPath, DiagnosticSink& diagnostics)
{
    std::string error;
    const HeightfieldFormat* format = findHeightfieldFormat(outputPath, options, error);
    if (format == nullptr) {
        fail(diagnostics, error);
        return nullptr;
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        fail(diagnostics, *problem);
        return nullptr;
    }
    return format;
}

} // namespace

bool checkFormatAndGrid(const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                        DiagnosticSink& diagnostics)
{
    return findFormatForGrid(grid, options, outputPath, diagnostics) != nullptr;
}

bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, DiagnosticSink& diagnostics)
{
    const HeightfieldFormat* format = findFormatForGrid(grid, options, outputPath, diagnostics);
    if (format == nullptr) {
        return false;
    }
    const std::unique_ptr<OutputFile> file = openOutput(outputPath, diagnostics);
    return file && writeHeights(source, grid, *format, *file, diagnostics);
}

bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, DiagnosticSink& diagnostics,
                  const HeightCall& call)
{
    // The format, the grid and the file are checked before a context is made.
    const HeightfieldFormat* format = findFormatForGrid(grid, options, outputPath, diagnostics);
    if (format == nullptr) {
        return false;
    }
    const std::unique_ptr<OutputFile> file = openOutput(outputPath, diagnostics);
    if (!file) {
        return false;
    }
    std::string error;
    std::unique_ptr<HeightRenderer> renderer = HeightRenderer::create(shaderText, functionName, error, call);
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
    return writeHeights(rendered, grid, *format, *file, diagnostics);
}

} // namespace orv::render
