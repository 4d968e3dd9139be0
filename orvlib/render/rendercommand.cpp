#include "render/rendercommand.h"

#include "outputfile.h"
#include "render/gpusource.h"
#include "render/heightscale.h"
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

/// The scale of `options`: their range, or the heights' own minimum to maximum.
HeightScale makeScale(const OutputOptions& options, const HeightStatistics& statistics)
{
    return options.range ? HeightScale(*options.range) : HeightScale(statistics);
}

void reportClamped(const HeightScale& scale, std::uint64_t clamped, DiagnosticSink& diagnostics)
{
    if (clamped == 0)
        return;
    diagnostics.warning(composeText(std::setprecision(7), "Warning: ", clamped, clamped == 1 ? " height" : " heights",
                                    " outside the range ", scale.getLow(), " to ", scale.getHigh(),
                                    " clamped to it in the file\n"));
}

/// writeHeightsToFile's work once the format and the grid are checked and the
/// file is open.
bool writeHeights(const HeightSource& source, const RenderGrid& grid, const HeightfieldFormat& format,
                  const OutputOptions& options, OutputFile& file, unsigned threads, DiagnosticSink& diagnostics)
{
    optional<Heightfield> heights = source(grid, diagnostics, ProgressPrinter(diagnostics));
    if (!heights) {
        return false;
    }
    const HeightStatistics statistics = HeightStatistics::of(*heights, threads);
    reportStatistics(statistics, diagnostics);
    const HeightScale scale = makeScale(options, statistics);
    if (format.scaled && scale.isFixed())
        reportClamped(scale, scale.countClamped(*heights, threads), diagnostics);
    std::string error;
    if (!writeHeightfield(format, file, HeightfieldContent{*heights, statistics, scale, threads}, error)) {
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
                        const std::string& outputPath, DiagnosticSink& diagnostics, unsigned threads)
{
    const HeightfieldFormat* format = findFormatForGrid(grid, options, outputPath, diagnostics);
    if (format == nullptr) {
        return false;
    }
    const std::unique_ptr<OutputFile> file = openOutput(outputPath, diagnostics);
    if (!file) {
        return false;
    }
    if (const optional<std::string> problem = findPrecisionProblem(grid)) {
        diagnostics.warning("Warning: " + *problem + "\n");
    }
    return writeHeights(source, grid, *format, options, *file, threads, diagnostics);
}

bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, DiagnosticSink& diagnostics,
                  const HeightCall& call)
{
    return renderToFile(shaderText, readShaderVersion(shaderText), functionName, grid, options, outputPath,
                        diagnostics, call);
}

bool renderToFile(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                  const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                  DiagnosticSink& diagnostics, const HeightCall& call)
{
    // The format, the grid and the file are checked before a context is made.
    return writeHeightsToFile(makeGpuSource(shaderText, version, functionName, call), grid, options, outputPath,
                              diagnostics);
}

} // namespace orv::render
