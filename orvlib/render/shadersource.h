#pragma once

#include "render/glapi.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orv::render {

/// The version line a shader text without one is compiled with.
constexpr const char* kDefaultVersionLine = "#version 330 core";

/// The shader text's `#version` line without its line end: the first line that
/// is neither blank nor a `//` comment, when it is a version directive; else
/// kDefaultVersionLine.
std::string getVersionLine(const std::string& shaderText);

/// OpenGL ES 3 for a version line with the profile "es" ("#version 300 es"),
/// desktop OpenGL otherwise.
GlApi getShaderApi(const std::string& shaderText);

/// True for a name the shader can call: letters, digits and underscores, not
/// starting with a digit.
bool isGlslIdentifier(const std::string& name);

/// How the fragment shader calls the height function: what it passes after the
/// position and which output it reads. The default is the height signature's
/// `void NAME(in vec2, out float)`.
struct HeightCall {
    /// The GLSL values of the inputs after the position, in order ("0.5",
    /// "vec2(1.0, 2.0)"): constants, so that the driver folds them as it
    /// folds the same constants written in the function.
    std::vector<std::string> inputs;
    /// The number of components of each output, in order.
    std::vector<unsigned> outputs{1u};
    /// The output that is rendered: one of one component.
    std::size_t renderedOutput = 0;
};

/// The fragment shader: `shaderText` (behind kDefaultVersionLine when it has no
/// version line), then a main that calls `functionName` as `call` says at its
/// pixel's position and writes the rendered output to the single output. The
/// positions come from the sampler `kPositionSamplerName`: texel (i, 0) holds
/// the x of column i, texel (j, 1) the y of row j of the tile, counted from the
/// bottom.
std::string makeHeightFragmentShader(const std::string& shaderText, const std::string& functionName,
                                     const HeightCall& call = {});

/// A vertex shader of the same version that covers the viewport with one
/// triangle, drawn with three vertices and no attributes.
std::string makeFullScreenVertexShader(const std::string& shaderText);

constexpr const char* kPositionSamplerName = "orv_render_positions";

} // namespace orv::render
