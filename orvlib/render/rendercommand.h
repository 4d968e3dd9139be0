#pragma once

#include "diagnostics.h"
#include "render/heightfieldformat.h"
#include "render/heightfield.h"
#include "render/heightsource.h"
#include "render/rendergrid.h"
#include "render/shadersource.h"

#include <functional>
#include <string>

namespace orv::render {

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
/// generated for), which the text is not read for.
bool renderToFile(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                  const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                  DiagnosticSink& diagnostics, const HeightCall& call = {});

/// Whether the format that `outputPath` and `options` choose exists and the
/// grid can be computed; false after reporting the error. What renderToFile
/// and writeHeightsToFile check first, for a caller that checks before it
/// prepares the heights' source.
bool checkFormatAndGrid(const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                        DiagnosticSink& diagnostics);

/// renderToFile's work after the heights' source is chosen: checks the format
/// and the grid, opens the file, computes the heights, reports them and writes
/// the file, with the same messages. The statistics and the file's values are
/// computed on `threads` threads (0: one per CPU that the process may run on).
bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, DiagnosticSink& diagnostics, unsigned threads = 0);

} // namespace orv::render
