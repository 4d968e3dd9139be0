#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#ifdef ORV_HAS_RENDER
#include "render/heightfieldformat.h"
#include "render/rendercommand.h"
#include "render/rendergrid.h"
#endif

namespace orv {

class DiagnosticSink;
class Terrain;
struct CompileOptions;

#ifndef ORV_HAS_RENDER
namespace render {
constexpr std::uint32_t kMaxGridSize = 16384;
constexpr std::uint32_t kMaxTilesPerSide = 1024;
struct RenderGrid {
    unsigned width = 512;
    unsigned height = 512;
    double originX = 0.0;
    double originY = 0.0;
    double extentX = 1.0;
    double extentY = 1.0;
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
    /// "auto", "gpu" or "cpu".
    std::string device = "auto";
    /// --param NAME=VALUE, each value's components in the range of float.
    std::vector<std::pair<std::string, std::vector<double>>> parameters;
    /// --port NAME; empty for the height.
    std::string port;
    /// --sampling: "centers" or "corners"; empty for the default (corners
    /// for tiles).
    std::string sampling;
    /// --range LO HI, when given.
    std::vector<double> range;
    /// --tiles COLUMNS ROWS, when given.
    std::vector<std::uint32_t> tiles;
    /// --metadata FILE; empty for beside the heightmap.
    std::string metadata;
    /// --no-metadata.
    bool noMetadata = false;
    /// --normals FILE; empty for none.
    std::string normals;
    /// --exaggeration K, when given.
    std::vector<double> exaggeration;
    /// --slope.
    bool slope = false;
};

/// Renders the terrain's type as the settings say, with the shader that
/// `compileOptions` describe, into `path` (render::renderTerrain). Its
/// messages go to `diagnostics`, its errors and warnings that name no place
/// of their own as about the whole document (the JSON pointer ""), so that
/// the command line starts them with the document's name. False after an
/// error.
bool renderTerrain(const Terrain& terrain, const CompileOptions& compileOptions, RenderSettings settings,
                   const std::string& path, DiagnosticSink& diagnostics);

} // namespace orv
