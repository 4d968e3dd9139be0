#pragma once

#include "diagnostics.h"
#include "render/heightfieldformat.h"
#include "render/heightfield.h"
#include "render/heightsource.h"
#include "render/rendergrid.h"
#include "render/shadersource.h"

#include <cstdint>
#include <string>

namespace orv::render {

/// Where the record of a heightmap (see HeightmapRecord) is written.
enum class RecordPlace {
    /// Nowhere.
    None,
    /// Beside the heightmap, its path with ".json" after it: not beside a
    /// FIFO or a device, and not beside a picture, which is no heightmap.
    Beside,
    /// At RenderOutput::recordPath.
    At,
};

/// The most tiles of a set along each side.
constexpr std::uint32_t kMaxTilesPerSide = 1024;

/// What a render writes.
struct RenderOutput {
    /// The heights' file; for a set of tiles, a name holding "{x}" and "{y}".
    std::string path;
    OutputOptions format;
    RecordPlace record = RecordPlace::None;
    std::string recordPath;
    /// The normal map's PNG (see NormalMap); empty for none.
    std::string normalsPath;
    /// The exact gradient the normal map is drawn from; none for central
    /// differences of the heights.
    GradientSource normalsGradient;
    /// Tiles of the set along x and y; 0 x 0 for one file. A set (1 x 1 too)
    /// covers the grid's region, each tile of the grid's width x height
    /// samples sampled at corners: tile x, y (from the west and from the
    /// south) shares its edges' samples with its neighbours.
    std::uint32_t tileColumns = 0;
    std::uint32_t tileRows = 0;
    /// The record's document and type.
    std::string document;
    std::string type;

    bool isTileSet() const { return tileColumns != 0 || tileRows != 0; }
};

/// Renders the height function `functionName` of `shaderText` (a GLSL library
/// with `void functionName(in vec2 pos, out float height)`, or called as
/// `call` says; "#version 330 core"
/// is put in front of a text without a version line, and "#version 300 es"
/// renders on OpenGL ES 3) on `grid`, and writes the heights to `outputPath` in
/// the format its extension and `options` choose (see HeightfieldFormat).
///
/// Reports to `diagnostics`, one line each: as notes, "Renderer: " and the
/// GL_RENDERER string, progress lines for a render that takes more than a
/// second, the minimum, maximum and mean of the finite heights ("Heights: no
/// finite values" when there are none), the NaN and infinity counts, and
/// "Wrote " and the file; a warning (see findPrecisionProblem) when the grid
/// lies so far from the origin that its float positions are coarse; a
/// warning when there are NaN or infinite heights,
/// and one with their count when heights outside `options.range` are clamped
/// in an 8- or 16-bit format.
/// On failure it reports one error, "Error: ..." (an unknown extension, a bad
/// grid, no EGL or GL driver, a shader that does not compile, the file not
/// writable), leaves no file and returns false. The format is checked and the
/// file opened (see OutputFile: a link writes the file it names; a FIFO or a
/// device is written in place) before anything is rendered.
bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, DiagnosticSink& diagnostics,
                  const HeightCall& call = {});

/// The same for a text of `version` (getTargetVersion of the target it was
/// generated for), which the text is not read for, and for everything
/// `output` asks for (see writeRender).
bool renderToFile(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                  const RenderGrid& grid, const RenderOutput& output, DiagnosticSink& diagnostics,
                  const HeightCall& call = {});

/// Whether the format that `outputPath` and `options` choose exists and the
/// grid can be computed; false after reporting the error. What renderToFile
/// and writeHeightsToFile check first, for a caller that checks before it
/// prepares the heights' source.
bool checkFormatAndGrid(const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                        DiagnosticSink& diagnostics);

/// The same for everything `output` asks for: the format, the grid (each
/// tile's, for a set), a set's name and layout, a record for a heightmap.
bool checkOutput(const RenderGrid& grid, const RenderOutput& output, DiagnosticSink& diagnostics);

/// renderToFile's work after the heights' source is chosen: checks the format
/// and the grid, opens the file, computes the heights, reports them and writes
/// the file, with the same messages. The statistics and the file's values are
/// computed on `threads` threads (0: one per CPU that the process may run on).
bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, DiagnosticSink& diagnostics, unsigned threads = 0);

/// The same for everything `output` asks for. The heights' file, the record's
/// and the normal map's are opened before anything is computed. A fixed range
/// that clamps heights is a warning with their count. For a set of tiles, the
/// heights of every tile are computed twice when the format scales them and
/// no fixed range is given (first for the set's minimum and maximum), and
/// each tile's file is opened before its heights are computed: a tile that
/// cannot be written stops the set, after the tiles before it. Progress
/// counts over the whole set; the statistics are the set's.
bool writeRender(const HeightSource& source, const RenderGrid& grid, const RenderOutput& output,
                 DiagnosticSink& diagnostics, unsigned threads = 0);

} // namespace orv::render
