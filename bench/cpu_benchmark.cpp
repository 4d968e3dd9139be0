// Points per second of the CPU evaluator against a hand-written loop that
// calls the same noise functions directly, single-threaded and on every core,
// and the peak memory of a 4096 x 4096 grid. Run by scripts/benchmark-cpu.

#include "handwrittenrows.h"

#include "cpu/evaluator.h"
#include "cpu/noise.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Compiled {
    std::unique_ptr<orv::TypeManager> types;
    orv::optional<orv::cpu::Evaluator> evaluator;
};

Compiled compile(std::string text)
{
    Compiled compiled;
    orv::DocumentParser parser;
    auto types = parser.parseDocument(std::move(text));
    if (!types || !parser.getPrimaryType()) {
        std::fprintf(stderr, "cannot read the document\n");
        std::exit(1);
    }
    compiled.types = std::move(*types);
    const orv::Graph& graph = *parser.getPrimaryType()->getGraph();
    std::string error;
    compiled.evaluator = orv::cpu::Evaluator::create(*graph.getModule("inputs")->getInput(0u),
                                                     *graph.getModule("outputs")->getOutput(0u), &error);
    if (!compiled.evaluator) {
        std::fprintf(stderr, "cannot compile: %s\n", error.c_str());
        std::exit(1);
    }
    return compiled;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const char* const kFbmDocument = R"({"moduleTypes": [{"name": "fbm", "inputs": [{"name": "pos", "type": "2f"}],
    "outputs": [{"name": "height", "source": "f.result"}],
    "modules": [{"name": "f", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 6}}]}]})";

// A grid of about two units square around the origin, where the noise is
// neither flat nor folded away.
orv::cpu::Grid makeGrid(std::size_t side)
{
    orv::cpu::Grid grid;
    grid.originX = -1.0f;
    grid.originY = -1.0f;
    grid.spacingX = 2.0f / static_cast<float>(side);
    grid.spacingY = 2.0f / static_cast<float>(side);
    grid.columns = side;
    grid.rows = side;
    return grid;
}

// The hand-written loops: the same positions as the evaluator's grid.
template <typename Height>
void handWrittenGrid(const orv::cpu::Grid& grid, float* out, Height height)
{
    for (std::size_t r = 0; r < grid.rows; ++r) {
        const float y = grid.originY + static_cast<float>(r) * grid.spacingY;
        for (std::size_t c = 0; c < grid.columns; ++c)
            out[r * grid.columns + c] = height(grid.originX + static_cast<float>(c) * grid.spacingX, y);
    }
}

float terrainHeight(float x, float y)
{
    return orv::cpu::fbm2d(x, y, 6.0f, 2.0f, 0.45f, 0.0f) +
           orv::cpu::ridgedMultifractal(x, y, 10.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f) * 0.25f;
}

float fbmHeight(float x, float y) { return orv::cpu::fbm2d(x, y, 6.0f, 2.0f, 0.5f, 0.0f); }

// Points per second of `run` on `points` points, the best of three runs.
template <typename Run>
double pointsPerSecond(std::size_t points, Run run)
{
    double best = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Clock::time_point start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, static_cast<double>(points) / seconds);
    }
    return best;
}

template <typename Row>
void handWrittenRows(const orv::cpu::Grid& grid, float* out, Row row)
{
    std::vector<float> x(grid.columns);
    for (std::size_t c = 0; c < grid.columns; ++c)
        x[c] = grid.originX + static_cast<float>(c) * grid.spacingX;
    for (std::size_t r = 0; r < grid.rows; ++r)
        row(x.data(), grid.originY + static_cast<float>(r) * grid.spacingY, out + r * grid.columns, grid.columns);
}

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void compare(const char* name, const orv::cpu::Evaluator& evaluator, float (*handWritten)(float, float),
             void (*handWrittenRow)(const float*, float, float*, std::size_t), unsigned cores)
{
    const orv::cpu::Grid grid = makeGrid(512);
    const orv::cpu::Grid wide = makeGrid(2048);
    const std::size_t points = grid.columns * grid.rows;
    const std::size_t widePoints = wide.columns * wide.rows;
    std::vector<float> out(widePoints);
    std::vector<float> reference(points);

    const double hand = pointsPerSecond(points, [&] { handWrittenGrid(grid, reference.data(), handWritten); });
    const double single = pointsPerSecond(points, [&] { evaluator.heightGrid(grid, out.data(), 1); });
    const double cpuBefore = processSeconds();
    const Clock::time_point start = Clock::now();
    const double all = pointsPerSecond(widePoints, [&] { evaluator.heightGrid(wide, out.data(), cores); });
    // How many cores the threads had on average: on a busy machine fewer
    // than there are threads, and the scaling measures the machine instead.
    const double busyCores = (processSeconds() - cpuBefore) / std::chrono::duration<double>(Clock::now() - start).count();
    evaluator.heightGrid(grid, out.data(), 1);
    const bool same = std::equal(reference.begin(), reference.end(), out.begin());

    std::printf("%s (%zu operations, %s loops)\n", name, evaluator.getOperationCount(),
                evaluator.getInstructionSet().c_str());
    std::printf("  hand-written loop, point by point, 1 thread:  %8.2f Mpoints/s\n", hand / 1e6);
    if (handwritten::isAvailable()) {
        const double rows = pointsPerSecond(points, [&] { handWrittenRows(grid, reference.data(), handWrittenRow); });
        std::printf("  hand-written loop, vectorised rows, 1 thread: %8.2f Mpoints/s\n", rows / 1e6);
        std::printf("  evaluator, 1 thread:                          %8.2f Mpoints/s  (%.2fx the point-by-point "
                    "loop, %.2fx the vectorised one)\n",
                    single / 1e6, single / hand, single / rows);
    } else {
        std::printf("  evaluator, 1 thread:                          %8.2f Mpoints/s  (%.2fx the hand-written loop)\n",
                    single / 1e6, single / hand);
    }
    std::printf("  evaluator, %2u threads:                        %8.2f Mpoints/s  (%.2fx one thread = %.2f x cores; "
                "the threads were running on %.1f cores on average)\n",
                cores, all / 1e6, all / single, all / single / cores, busyCores);
    std::printf("  same heights as the point-by-point loop: %s\n", same ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXAMPLES_DIRECTORY\n", argv[0]);
        return 2;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const Compiled terrain = compile(readFile(std::string(argv[1]) + "/terrain.orv.json"));
    const Compiled fbm = compile(kFbmDocument);

    // First, while the process is small: the peak memory of a large grid.
    {
        const long before = peakResidentKiB();
        const orv::cpu::Grid grid = makeGrid(4096);
        std::vector<float> out(grid.columns * grid.rows);
        const Clock::time_point start = Clock::now();
        terrain.evaluator->heightGrid(grid, out.data(), cores);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long after = peakResidentKiB();
        const double bufferMiB = static_cast<double>(out.size() * sizeof(float)) / (1 << 20);
        std::printf("terrain 4096 x 4096 on %u threads: %.2f s; peak resident %.1f MiB, of which the output "
                    "buffer %.1f MiB and everything else %.1f MiB (%.1f MiB before the grid)\n",
                    cores, seconds, after / 1024.0, bufferMiB, after / 1024.0 - bufferMiB, before / 1024.0);
    }

    compare("terrain.orv.json", *terrain.evaluator, terrainHeight, handwritten::terrainRow, cores);
    compare("fbm2, 6 octaves", *fbm.evaluator, fbmHeight, handwritten::fbmRow, cores);
    return 0;
}
