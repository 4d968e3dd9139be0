#include "render/rendercommand.h"

#include "render/heightrenderer.h"
#include "outputfile.h"
#include "render/progressprinter.h"

#include <iomanip>
#include <memory>

namespace orv::render {

namespace {

bool fail(std::ostream& messages, const std::string& error)
{
    messages << "Error: " << error << "\n";
    return false;
}

void reportStatistics(const HeightStatistics& statistics, std::ostream& messages)
{
    const std::streamsize precision = messages.precision(7);
    messages << "Heights: min " << statistics.min << ", max " << statistics.max << ", mean " << statistics.mean
             << "\n";
    messages.precision(precision);
    messages << "NaN values: " << statistics.nanCount << ", infinite values: " << statistics.infiniteCount << "\n";
    if (statistics.nanCount > 0 || statistics.infiniteCount > 0) {
        messages << "Warning: " << statistics.nanCount << " NaN and " << statistics.infiniteCount
                 << " infinite heights; the picture and the scaled formats show NaN and -infinity as the"
                    " minimum and +infinity as the maximum\n";
    }
}

std::string describeUnwritable(const OutputFile& file)
{
    return "Couldn't write " + file.getPath() + ": " + file.getError();
}

/// writeHeightsToFile's work once the format and the grid are checked and the
/// file is open.
bool writeHeights(const HeightSource& source, const RenderGrid& grid, const HeightfieldFormat& format,
                  OutputFile& file, std::ostream& messages)
{
    std::string error;
    optional<Heightfield> heights = source(grid, error, ProgressPrinter(messages));
    if (!heights) {
        return fail(messages, error);
    }
    const HeightStatistics statistics = HeightStatistics::of(*heights);
    reportStatistics(statistics, messages);
    if (!writeHeightfield(format, file, *heights, statistics, error)) {
        return fail(messages, error);
    }
    messages << "Wrote " << file.getPath() << " (" << grid.size << " x " << grid.size << ", " << format.description
             << ")\n";
    return true;
}

} // namespace

bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, std::ostream& messages)
{
    std::string error;
    const HeightfieldFormat* format = findHeightfieldFormat(outputPath, options, error);
    if (format == nullptr) {
        return fail(messages, error);
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        return fail(messages, *problem);
    }
    OutputFile file(outputPath);
    if (!file.isOpen()) {
        return fail(messages, describeUnwritable(file));
    }
    return writeHeights(source, grid, *format, file, messages);
}

bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, std::ostream& messages)
{
    std::string error;
    // The format, the grid and the file are checked before a context is made.
    const HeightfieldFormat* format = findHeightfieldFormat(outputPath, options, error);
    if (format == nullptr) {
        return fail(messages, error);
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        return fail(messages, *problem);
    }
    OutputFile file(outputPath);
    if (!file.isOpen()) {
        return fail(messages, describeUnwritable(file));
    }
    std::unique_ptr<HeightRenderer> renderer = HeightRenderer::create(shaderText, functionName, error);
    if (renderer == nullptr) {
        return fail(messages, error);
    }
    messages << "Renderer: " << renderer->getRendererName() << "\n";
    const HeightSource rendered = [&renderer](const RenderGrid& asked, std::string& failure,
                                              const RenderProgress& progress) {
        return renderer->render(asked, failure, progress);
    };
    return writeHeights(rendered, grid, *format, file, messages);
}

} // namespace orv::render
