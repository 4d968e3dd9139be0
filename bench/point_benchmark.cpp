// What one height costs when it is asked for alone (a collision query):
// a million Evaluator::height(x, y) calls at scattered points against the
// per-point cost of heightGrid on one thread, in the same run, for the 6-octave
// fBm and the examples' terrain; the same for the height with its gradient.
// Run by scripts/benchmark-cpu.

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "orv.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kFbmDocument = R"({"moduleTypes": [{"name": "fbm", "inputs": [{"name": "pos", "type": "2f"}],
    "outputs": [{"name": "height", "source": "f.result"}],
    "modules": [{"name": "f", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 6}}]}]})";

// The best of several runs of `work`, in seconds: the machine is shared, and
// the fastest run is the one least disturbed.
template <typename Work>
double fastest(const Work& work)
{
    double best = 1e30;
    for (int run = 0; run < 7; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Positions spread over the same square as the grid's, in an order that no
// cache or branch predictor follows: a query of a game comes from anywhere.
std::vector<orv::cpu::Position> scatteredPositions(std::size_t count)
{
    std::vector<orv::cpu::Position> positions(count);
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (orv::cpu::Position& position : positions)
        position = {next() * 2.0f - 1.0f, next() * 2.0f - 1.0f};
    return positions;
}

orv::cpu::Grid makeGrid(std::size_t side)
{
    orv::cpu::Grid grid;
    grid.originX = grid.originY = -1.0f;
    grid.spacingX = grid.spacingY = 2.0f / static_cast<float>(side);
    grid.columns = grid.rows = side;
    return grid;
}

void measure(const char* name, const orv::cpu::Evaluator& evaluator)
{
    const orv::cpu::Grid grid = makeGrid(1024);
    const std::size_t gridPoints = grid.columns * grid.rows;
    const std::vector<orv::cpu::Position> positions = scatteredPositions(std::size_t(1) << 20);
    std::vector<float> heights(std::max(gridPoints, positions.size()));
    std::vector<float> gradients(2 * heights.size());

    const double grid1 = fastest([&] { evaluator.heightGrid(grid, heights.data(), 1); }) / gridPoints;
    const double batch =
        fastest([&] { evaluator.heights(positions.data(), positions.size(), heights.data(), 1); }) / positions.size();
    // The sum keeps the calls from being dropped as unused.
    float sum = 0.0f;
    const double single = fastest([&] {
                              for (const orv::cpu::Position& position : positions)
                                  sum += evaluator.height(position.x, position.y);
                          }) /
                          positions.size();
    const double gradientGrid =
        fastest([&] { evaluator.heightGradientGrid(grid, heights.data(), gradients.data(), 1); }) / gridPoints;
    const double gradientSingle = fastest([&] {
                                      float gradient[2];
                                      for (const orv::cpu::Position& position : positions)
                                          sum += evaluator.heightGradient(position.x, position.y, gradient) +
                                                 gradient[0];
                                  }) /
                                  positions.size();
    std::printf("%s (%zu operations, %s loops), ns per point on 1 thread (sum %g):\n", name,
                evaluator.getOperationCount(), evaluator.getInstructionSet().c_str(), static_cast<double>(sum));
    std::printf("  heightGrid 1024 x 1024                 %8.1f\n", grid1 * 1e9);
    std::printf("  heights() of scattered points          %8.1f  (%.2fx the grid's)\n", batch * 1e9, batch / grid1);
    std::printf("  height(x, y), one call per point       %8.1f  (%.2fx the grid's)\n", single * 1e9, single / grid1);
    std::printf("  heightGradientGrid 1024 x 1024         %8.1f\n", gradientGrid * 1e9);
    std::printf("  heightGradient(x, y), one call a point %8.1f  (%.2fx the grid's)\n", gradientSingle * 1e9,
                gradientSingle / gradientGrid);
}

std::unique_ptr<orv::Terrain> read(const std::string& text)
{
    orv::DiagnosticList diagnostics;
    std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text, {}, diagnostics);
    if (!terrain) {
        for (const orv::Diagnostic& diagnostic : diagnostics.get())
            std::fprintf(stderr, "%s", diagnostic.text.c_str());
        std::exit(1);
    }
    return terrain;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXAMPLES_DIRECTORY\n", argv[0]);
        return 2;
    }
    std::ifstream file(std::string(argv[1]) + "/terrain.orv.json");
    std::ostringstream text;
    text << file.rdbuf();
    const std::pair<const char*, std::string> documents[] = {{"fbm2, 6 octaves", kFbmDocument},
                                                             {"terrain.orv.json", text.str()}};
    for (const auto& [name, document] : documents) {
        const std::unique_ptr<orv::Terrain> terrain = read(document);
        orv::DiagnosticList diagnostics;
        const std::unique_ptr<orv::cpu::Evaluator> evaluator = terrain->createGradientEvaluator(diagnostics);
        if (!evaluator) {
            std::fprintf(stderr, "cannot evaluate %s\n", name);
            return 1;
        }
        measure(name, *evaluator);
    }
    return 0;
}
