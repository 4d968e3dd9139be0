// The CPU path of --render against the evaluator it calls, in one run: a
// `--render FILE.f32 --device cpu` of a document against heightGrid on the
// same grid plus a plain write of its heights, best of a few runs each, in
// points per second and as a ratio. Run by scripts/benchmark-render.

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "orv.h"
#include "render/terrainrendering.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// heightGrid into a new buffer, written to `path` with one fwrite.
bool evaluateAndWrite(const orv::cpu::Evaluator& evaluator, const orv::render::RenderGrid& grid,
                      const std::string& path)
{
    const std::size_t count = std::size_t(grid.width) * grid.height;
    std::unique_ptr<float[]> heights(new float[count]);
    evaluator.heightGrid(grid.toRegionGrid(orv::cpu::RowOrder::TopDown), heights.get(), 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(heights.get(), sizeof(float), count, file) == count;
    return std::fclose(file) == 0 && written;
}

void report(const char* what, double seconds, std::size_t points)
{
    std::printf("%-34s %8.1f ms  %7.1f M points/s\n", what, seconds * 1e3, points / seconds / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "Usage: orv_cpurender_bench DOCUMENT SIZE FOLDER [RUNS]\n"
                     "Writes FOLDER/evaluator.f32 and FOLDER/render.f32.\n";
        return 1;
    }
    std::ifstream input(argv[1]);
    std::ostringstream text;
    text << input.rdbuf();
    const auto size = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const std::string folder = argv[3];
    const int runs = std::max(argc > 4 ? std::atoi(argv[4]) : 5, 1);

    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text.str(), {}, diagnostics);
    const std::unique_ptr<orv::cpu::Evaluator> evaluator = terrain ? terrain->createEvaluator(diagnostics) : nullptr;
    if (!evaluator) {
        for (const orv::Diagnostic& diagnostic : diagnostics.get())
            std::cerr << diagnostic.text;
        return 1;
    }
    orv::render::RenderOptions options;
    options.device = orv::render::Device::Cpu;
    options.grid = orv::render::RenderGrid::square(size, 0.0, 0.0, 1.0);

    double evaluated = 1e30;
    double rendered = 1e30;
    // Alternately, so that both meet the machine in the same state.
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        if (!evaluateAndWrite(*evaluator, options.grid, folder + "/evaluator.f32")) {
            std::cerr << "Cannot write " << folder << "/evaluator.f32\n";
            return 1;
        }
        evaluated = std::min(evaluated, secondsSince(start));
        orv::DiagnosticList messages;
        start = Clock::now();
        if (!orv::render::renderTerrain(*terrain, options, folder + "/render.f32", messages)) {
            for (const orv::Diagnostic& diagnostic : messages.get())
                std::cerr << diagnostic.text;
            return 1;
        }
        rendered = std::min(rendered, secondsSince(start));
    }
    const std::size_t points = std::size_t(size) * size;
    std::printf("%u x %u heights, %s, best of %d\n", size, size, evaluator->getInstructionSet().c_str(), runs);
    report("heightGrid + write", evaluated, points);
    report("--render FILE.f32 --device cpu", rendered, points);
    std::printf("ratio %.2f (goal at most 1.3)\n", rendered / evaluated);
    return 0;
}
