/*
 * Connects the GPU renderer to the general HeightSource interface: errors that the GL classes
 * return as strings become diagnostics, and the renderer is made on demand.
 */
#include "render/gpusource.h"

#include "render/headlesscontext.h"
#include "render/heightrenderer.h"

#include <memory>
#include <utility>

namespace orv::render {

bool isGpuRendererBuilt() { return true; }

optional<std::string> findGpuRenderer(GlApi api, std::string& why)
{
    // The context lives only for this query and is destroyed on return; create has already filled
    // in the reason when it gives null.
    const std::unique_ptr<HeadlessContext> context = HeadlessContext::create(api, why);
    if (context == nullptr)
        return nullopt;
    return context->getRendererName();
}

HeightSource makeGpuSource(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                           const HeightCall& call)
{
    // Made at the first grid and kept for the next ones: the tiles of a set.
    auto kept = std::make_shared<std::unique_ptr<HeightRenderer>>();
    // The shader's data is captured by value, so the source may outlive the arguments. The
    // renderer sits behind a shared pointer, so copies of the source use the same one.
    return [shaderText, version, functionName, call, kept](const RenderGrid& grid, DiagnosticSink& diagnostics,
                                                           const RenderProgress& progress) -> optional<Heightfield> {
        std::string error;
        std::unique_ptr<HeightRenderer>& renderer = *kept;
        // A failed creation leaves this null, so the next grid tries again and reports again; the
        // renderer's name is noted once, on success.
        if (renderer == nullptr) {
            renderer = HeightRenderer::create(shaderText, version, functionName, error, call);
            if (renderer == nullptr) {
                diagnostics.error("Error: " + error + "\n");
                return nullopt;
            }
            diagnostics.note("Renderer: " + renderer->getRendererName() + "\n");
        }
        optional<Heightfield> heights = renderer->render(grid, error, progress);
        if (!heights)
            diagnostics.error("Error: " + error + "\n");
        return heights;
    };
}

} // namespace orv::render
