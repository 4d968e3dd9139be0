#pragma once

#include "render/heightfieldformat.h"
#include "render/heightfield.h"
#include "render/heightrenderer.h"
#include "render/rendergrid.h"

#include <functional>
#include <ostream>
#include <string>

namespace orv::render {

/// Renders the height function `functionName` of `shaderText` (a GLSL library
/// with `void functionName(in vec2 pos, out float height)`; "#version 330 core"
/// is put in front of a text without a version line, and "#version 300 es"
/// renders on OpenGL ES 3) on `grid`, and writes the heights to `outputPath` in
/// the format its extension and `options` choose (see HeightfieldFormat).
///
/// Writes to `messages`, one line each: "Renderer: " and the GL_RENDERER
/// string; progress lines for a render that takes more than a second; the
/// minimum, maximum and mean of the finite heights; the NaN and infinity
/// counts, followed by a line starting with "Warning: " when either is not 0;
/// "Wrote " and the file. On failure it writes one line starting with
/// "Error: " (an unknown extension, a bad grid, no EGL or GL driver, a shader
/// that does not compile, the file not writable), leaves no file and returns
/// false. The format is checked and the file opened (see OutputFile: a link
/// writes the file it names; a FIFO or a device is written in place) before
/// anything is rendered.
bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, std::ostream& messages);

/// What computes the heights of a grid for writeHeightsToFile: the GPU
/// renderer, or another back end. Nothing, with the reason in the string,
/// when it cannot.
using HeightSource = std::function<optional<Heightfield>(const RenderGrid&, std::string&, const RenderProgress&)>;

/// renderToFile's work after the heights' source is chosen: checks the format
/// and the grid, opens the file, computes the heights, reports them and writes
/// the file, with the same lines on `messages`.
bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, std::ostream& messages);

} // namespace orv::render
