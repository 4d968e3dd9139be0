#include "rendering.h"

#include "diagnostics.h"
#include "orv.h"

#ifdef ORV_HAS_RENDER
#include "render/terrainrendering.h"
#endif

#include <utility>

namespace orv {

namespace {

/// Places the errors and warnings that name no place at the whole document;
/// notes stay as they are.
class DocumentProblemSink : public DiagnosticSink {
public:
    explicit DocumentProblemSink(DiagnosticSink& target) : m_target(target) {}

    void report(Diagnostic diagnostic) override
    {
        if (diagnostic.severity != Severity::Note && !diagnostic.jsonPointer && !diagnostic.position)
            diagnostic.jsonPointer = std::string();
        m_target.report(std::move(diagnostic));
    }

private:
    DiagnosticSink& m_target;
};

} // namespace

#ifdef ORV_HAS_RENDER

bool renderTerrain(const Terrain& terrain, const CompileOptions& compileOptions, RenderSettings settings,
                   const std::string& path, DiagnosticSink& diagnostics)
{
    render::RenderOptions options;
    options.grid = settings.grid;
    if (settings.origin.size() == 2) {
        options.grid.originX = settings.origin[0];
        options.grid.originY = settings.origin[1];
    }
    options.format = settings.format;
    options.device = render::findDevice(settings.device).value_or(render::Device::Gpu);
    options.target = compileOptions.target;
    options.emit = compileOptions.emit;
    options.signature = compileOptions.signature;
    for (const auto& [name, value] : settings.parameters)
        options.parameters.emplace_back(name, std::vector<float>(value.begin(), value.end()));
    options.port = settings.port;
    DocumentProblemSink placed(diagnostics);
    return render::renderTerrain(terrain, options, path, placed);
}

#else

bool renderTerrain(const Terrain&, const CompileOptions&, RenderSettings, const std::string& path,
                   DiagnosticSink& diagnostics)
{
    DocumentProblemSink placed(diagnostics);
    placed.error("Error: This orv was built without the renderer; cannot write " + path + "\n");
    return false;
}

#endif

} // namespace orv
