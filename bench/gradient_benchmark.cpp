// The CPU evaluator's height with its exact gradient against the height alone
// and against the five heights of central differences, one thread, on every
// example. Run by scripts/benchmark-cpu after the evaluator's benchmark.

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "orv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The best of several runs of `work`, in seconds.
template <typename Work>
double fastest(const Work& work)
{
    // Starts above any real run time, so the first run always replaces it; the minimum is kept
    // because other work on the machine can only lengthen a run.
    double best = 1e30;
    for (int run = 0; run < 7; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Times the three ways on one evaluator and one grid, then prints a row. The buffers are allocated
// before any timing and shared by the ways, so each run overwrites the last one's heights and only
// the times are kept.
void measure(const std::string& name, const orv::cpu::Evaluator& evaluator)
{
    orv::cpu::Grid grid;
    // The spacing is 1/256, so 512 points span 2 units, and the origin is half a spacing; both are
    // powers of two, which a float holds exactly.
    grid.originX = grid.originY = 0.001953125f;
    grid.spacingX = grid.spacingY = 0.00390625f;
    grid.columns = grid.rows = 512;
    const std::size_t count = grid.columns * grid.rows;
    std::vector<float> heights(count), gradients(2 * count);
    const double alone = fastest([&] { evaluator.heightGrid(grid, heights.data(), 1); });
    const double withGradient =
        fastest([&] { evaluator.heightGradientGrid(grid, heights.data(), gradients.data(), 1); });
    // The differences' way: the grid itself and the grid moved by a step each way.
    const double five = fastest([&] {
        // 1/64 of the spacing, here 2^-14, so the moved origins stay exact in a float as well.
        const float step = grid.spacingX / 64.0f;
        const float moves[5][2] = {{0, 0}, {step, 0}, {-step, 0}, {0, step}, {0, -step}};
        for (const auto& move : moves) {
            orv::cpu::Grid moved = grid;
            moved.originX += move[0];
            moved.originY += move[1];
            evaluator.heightGrid(moved, heights.data(), 1);
        }
    });
    // Rates are in millions of points per second, but the last two columns divide times, so above
    // 1 means slower: 0.010 s alone gives 26.21, and 0.020 s with the gradient gives 13.11 and
    // 2.00x.
    std::printf("%-12s %4zu ops %9.2f %9.2f %9.2f   %5.2fx %5.2fx\n", name.c_str(), evaluator.getOperationCount(),
                count / alone / 1e6, count / withGradient / 1e6, count / five / 1e6, withGradient / alone,
                five / alone);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXAMPLES_DIRECTORY\n", argv[0]);
        return 1;
    }
    std::vector<std::filesystem::path> documents;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        // The length is tested first because the subtraction is unsigned and would wrap on a path
        // shorter than the 9 characters of the suffix.
        if (entry.path().string().size() > 9 &&
            entry.path().string().compare(entry.path().string().size() - 9, 9, ".orv.json") == 0)
            documents.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the rows comparable between runs.
    std::sort(documents.begin(), documents.end());
    std::printf("Height alone, height with gradient and five heights (central differences), 512 x 512, 1 thread,\n"
                "in Mpoints/s; then the time of the gradient and of the five heights over the height's:\n");
    for (const std::filesystem::path& path : documents) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        orv::DiagnosticList diagnostics;
        const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text.str(), {}, diagnostics);
        const std::unique_ptr<orv::cpu::Evaluator> evaluator =
            terrain ? terrain->createGradientEvaluator(diagnostics) : nullptr;
        // Also reached when the document could not be read, as the evaluator is then null; the
        // remaining documents are not measured.
        if (!evaluator) {
            std::fprintf(stderr, "cannot evaluate %s\n", path.string().c_str());
            return 1;
        }
        std::string name = path.filename().string();
        name = name.substr(0, name.size() - 9);
        measure(name, *evaluator);
    }
    return 0;
}
