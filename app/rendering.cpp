#include "rendering.h"

#include <iostream>

#ifdef ORV_HAS_RENDER
#include "render/rendercommand.h"
#endif

namespace orv {

bool renderShader(const std::string& shader, const std::string& functionName, RenderSettings settings,
                  const std::string& path)
{
#ifdef ORV_HAS_RENDER
    if (settings.origin.size() == 2) {
        settings.grid.originX = settings.origin[0];
        settings.grid.originY = settings.origin[1];
    }
    return render::renderToFile(shader, functionName, settings.grid, settings.format, path, std::cerr);
#else
    (void)shader;
    (void)functionName;
    (void)settings;
    std::cerr << "Error: This orv was built without the renderer; cannot write " << path << "\n";
    return false;
#endif
}

} // namespace orv
