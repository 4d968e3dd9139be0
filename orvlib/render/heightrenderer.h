#pragma once

#include "render/headlesscontext.h"
#include "render/heightfield.h"
#include "render/heightsource.h"
#include "render/shadersource.h"
#include "render/rendergrid.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace orv::render {

/// Evaluates a GLSL height function on a grid of positions, on the GPU. The
/// grid is drawn in square tiles, each into a single-channel 32-bit float
/// target and read back, so that a large grid needs no large GPU allocation
/// and progress can be reported. One renderer serves one thread.
class HeightRenderer {
public:
    static constexpr std::uint32_t kDefaultTileSize = 512;

    /// Compiles `shaderText`, a GLSL library with
    /// `void functionName(in vec2 pos, out float height)` (or the parameters
    /// that `call` describes), in a new context of
    /// the API its version line names (desktop GL 3.3 core without one). Null,
    /// with the reason in `error` (no EGL, no driver, a compiler log), on failure.
    static std::unique_ptr<HeightRenderer> create(const std::string& shaderText, const std::string& functionName,
                                                  std::string& error, const HeightCall& call = {});

    HeightRenderer(const HeightRenderer&) = delete;
    HeightRenderer& operator=(const HeightRenderer&) = delete;
    ~HeightRenderer();

    /// The driver's GL_RENDERER string.
    const std::string& getRendererName() const { return m_context->getRendererName(); }

    /// The side of the tiles drawn at once, at least 1; capped by the driver's
    /// largest texture. Defaults to kDefaultTileSize.
    void setTileSize(std::uint32_t tileSize);

    /// The heights at every position of `grid` (see RenderGrid), or nothing,
    /// with the reason in `error`, for a grid that findGridProblem refuses, a
    /// heightfield that does not fit in memory, or a GL failure.
    optional<Heightfield> render(const RenderGrid& grid, std::string& error, const RenderProgress& progress = {});

private:
    struct GlObjects;

    HeightRenderer(std::unique_ptr<HeadlessContext> context, std::unique_ptr<GlObjects> objects);

    bool prepareTargets(std::uint32_t tileSize, std::string& error);
    bool renderTile(const RenderGrid& grid, std::uint32_t firstColumn, std::uint32_t firstRow, std::uint32_t width,
                    std::uint32_t height, Heightfield& heights, std::string& error);

    std::unique_ptr<HeadlessContext> m_context;
    std::unique_ptr<GlObjects> m_objects;
    std::uint32_t m_tileSize = kDefaultTileSize;
};

} // namespace orv::render
