#pragma once

#include "optional.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef ORV_HAS_RENDER
#include "render/heightfieldformat.h"
#include "render/rendergrid.h"
#endif

namespace orv {

class DiagnosticSink;
class Terrain;

#ifndef ORV_HAS_RENDER
namespace render {
constexpr std::uint32_t kMaxGridSize = 16384;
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
    /// "gpu" or "cpu".
    std::string device = "gpu";
};

/// The shader the GPU runs, made only when it does; nothing after its messages.
using ShaderMaker = std::function<optional<std::string>()>;

/// Computes the heights of the terrain's type on the device the settings name
/// (on the CPU, with a note, when no OpenGL implementation can be had) and
/// writes them into `path`, with the renderer's lines on standard error and
/// the messages of the back ends to `diagnostics`. False after an error.
bool renderTerrain(const Terrain& terrain, const ShaderMaker& makeShader, RenderSettings settings,
                   const std::string& path, DiagnosticSink& diagnostics);

} // namespace orv
