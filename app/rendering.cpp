/*
 * Translates the command line's RenderSettings and the CompileOptions into render::RenderOptions
 * and passes them to render::renderTerrain. A setting held in a vector counts as given only when
 * it has the expected number of values; otherwise the renderer's default stays. Without
 * ORV_HAS_RENDER, a function of the same signature reports an error and returns false, so callers
 * need no condition of their own.
 */
#include "rendering.h"

#include "diagnostics.h"
#include "orv.h"

#ifdef ORV_HAS_RENDER
#include "render/terrainrendering.h"
#endif

namespace orv {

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
    if (settings.range.size() == 2)
        options.format.range = render::HeightRange{settings.range[0], settings.range[1]};
    if (!settings.exaggeration.empty())
        options.format.exaggeration = settings.exaggeration.front();
    const bool tiles = settings.tiles.size() == 2;
    // Tiles only change the default: an explicit "centers" leaves sampling non-empty, and so it
    // wins over them.
    if (settings.sampling == "corners" || (tiles && settings.sampling.empty()))
        options.grid.sampling = cpu::Sampling::Corners;
    if (tiles) {
        options.output.tileColumns = settings.tiles[0];
        options.output.tileRows = settings.tiles[1];
    }
    // noMetadata is tested first, so it prevails even when a metadata path was given too.
    options.output.record = settings.noMetadata         ? render::RecordPlace::None
                            : settings.metadata.empty() ? render::RecordPlace::Beside
                                                        : render::RecordPlace::At;
    options.output.recordPath = settings.metadata;
    options.output.normalsPath = settings.normals;
    // "-" stands for standard input, which has no file name to record.
    options.output.document = compileOptions.documentName == "-" ? "<stdin>" : compileOptions.documentName;
    // A name that findDevice does not know falls back to Auto without a message.
    options.device = render::findDevice(settings.device).value_or(render::Device::Auto);
    options.target = compileOptions.target.getGlslDialect();
    options.emit = compileOptions.emit;
    options.signature = compileOptions.signature;
    // Narrows each component from double to float. Values must already lie within float's range,
    // as converting one outside it is undefined behaviour.
    for (const auto& [name, value] : settings.parameters)
        options.parameters.emplace_back(name, std::vector<float>(value.begin(), value.end()));
    options.port = settings.port;
    options.slope = settings.slope;
    // Their errors and warnings are about the whole document.
    PlacingSink placed(diagnostics, "");
    return render::renderTerrain(terrain, options, path, placed);
}

#else

bool renderTerrain(const Terrain&, const CompileOptions&, RenderSettings, const std::string& path,
                   DiagnosticSink& diagnostics)
{
    // Their errors and warnings are about the whole document.
    PlacingSink placed(diagnostics, "");
    placed.error("Error: This orv was built without the renderer; cannot write " + path + "\n");
    return false;
}

#endif

} // namespace orv
