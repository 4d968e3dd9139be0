#pragma once

#include <string>
#include <vector>

#ifdef ORV_HAS_RENDER
#include "render/heightfieldformat.h"
#include "render/rendergrid.h"
#endif

namespace orv {

#ifndef ORV_HAS_RENDER
namespace render {
struct RenderGrid {
    unsigned size = 512;
    double originX = 0.0;
    double originY = 0.0;
    double extent = 1.0;
};
struct OutputOptions {
    bool gray = false;
    bool heightmap = false;
};
} // namespace render
#endif

/// What --render and its options ask for.
struct RenderSettings {
    render::RenderGrid grid;
    /// --origin X Y, when given.
    std::vector<double> origin;
    render::OutputOptions format;
};

/// Renders the shader's heights into `path` as the settings say, with the
/// renderer's lines on standard error. False after an "Error: " line.
bool renderShader(const std::string& shader, const std::string& functionName, RenderSettings settings,
                  const std::string& path);

} // namespace orv
