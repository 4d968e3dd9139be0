// The GPU's part of rendering in a build without OpenGL: there is none, and
// every render is the CPU's.

#include "render/gpusource.h"

namespace orv::render {

namespace {

const char* const kNoGl = "this orv was built without OpenGL";

} // namespace

bool isGpuRendererBuilt() { return false; }

optional<std::string> findGpuRenderer(GlApi, std::string& why)
{
    why = kNoGl;
    return nullopt;
}

HeightSource makeGpuSource(const std::string&, const std::string&, const HeightCall&)
{
    return [](const RenderGrid&, DiagnosticSink& diagnostics, const RenderProgress&) -> optional<Heightfield> {
        diagnostics.error(std::string("Error: No GPU renderer: ") + kNoGl + "\n");
        return nullopt;
    };
}

} // namespace orv::render
