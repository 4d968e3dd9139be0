// Times the GPU renderer: making the context and compiling the shader, then
// rendering a grid a few times. The first render is printed on its own: the
// driver may finish compiling the shader at the first draw (llvmpipe does),
// which a single render from the command line pays.
//
// Usage: orv_render_bench SHADER_FILE FUNCTION_NAME [SIZE] [TILE_SIZE] [RUNS]

#include "render/heightrenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uint32_t argumentOr(int argc, char** argv, int index, std::uint32_t fallback)
{
    return argc > index ? static_cast<std::uint32_t>(std::strtoul(argv[index], nullptr, 10)) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "Usage: orv_render_bench SHADER_FILE FUNCTION_NAME [SIZE] [TILE_SIZE] [RUNS]\n";
        return 1;
    }
    std::ifstream file(argv[1]);
    std::ostringstream text;
    text << file.rdbuf();
    orv::render::RenderGrid grid;
    grid.width = grid.height = argumentOr(argc, argv, 3, 1024);
    const std::uint32_t tileSize = argumentOr(argc, argv, 4, orv::render::HeightRenderer::kDefaultTileSize);
    const std::uint32_t runs = std::max<std::uint32_t>(argumentOr(argc, argv, 5, 3), 1);

    std::string error;
    const auto setUpStart = std::chrono::steady_clock::now();
    auto renderer = orv::render::HeightRenderer::create(text.str(), argv[2], error);
    if (renderer == nullptr) {
        std::cerr << "Error: " << error << "\n";
        return 1;
    }
    renderer->setTileSize(tileSize);
    const double setUp = secondsSince(setUpStart);
    double first = 0.0;
    double best = 0.0;
    for (std::uint32_t run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!renderer->render(grid, error)) {
            std::cerr << "Error: " << error << "\n";
            return 1;
        }
        const double seconds = secondsSince(start);
        first = run == 0 ? seconds : first;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    std::cout << "renderer: " << renderer->getRendererName() << "\n"
              << "context and shader compilation: " << setUp << " s\n"
              << "first render: " << first << " s\n"
              << "render " << grid.width << " x " << grid.height << " in tiles of " << tileSize << ": best of " << runs
              << " " << best << " s\n";
    return 0;
}
