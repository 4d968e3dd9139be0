// The CPU evaluator's points per second on one document, one grid and one
// thread count: the one program that scripts/benchmark-cpu builds against
// this tree and against a previous one, so that both are timed by the same
// code. It uses only what every version's interface has (Terrain::read,
// Terrain::createEvaluator, Evaluator::heightGrid and getInstructionSet), and
// leaves the choice of block loops to ORV_CPU_LEVEL, which a version without
// the choice ignores.
//
//   orv_cpu_throughput DOCUMENT SIDE THREADS [CALLS]
//     prints "INSTRUCTION_SET MPOINTS_PER_SECOND CORES MEAN": the fastest of
//     at least CALLS (default 3) calls on a SIDE x SIDE grid, after one call
//     unmeasured, the cores that the calls had (their processor time over
//     their wall time), which tells how much of the machine other work left
//     them, and the points per second of all the calls together, which those
//     cores gave. Calls follow until they have taken a quarter of a second, as the
//     processor time of threads that are still running is only brought up to
//     date at the scheduler's ticks, a few milliseconds apart.
//   orv_cpu_throughput --trace DOCUMENT SIDE
//     stops itself (SIGSTOP) just before and just after one one-thread call,
//     for orv_count_instructions to count what the call executes.

#include "cpu/evaluator.h"
#include "diagnostics.h"
#include "orv.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The grid of orv_cpu_benchmark: about two units square around the origin.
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

std::unique_ptr<orv::cpu::Evaluator> readEvaluator(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text.str(), {}, diagnostics);
    std::unique_ptr<orv::cpu::Evaluator> evaluator = terrain ? terrain->createEvaluator(diagnostics) : nullptr;
    if (!evaluator) {
        for (const orv::Diagnostic& diagnostic : diagnostics.get())
            std::fprintf(stderr, "%s", diagnostic.text.c_str());
        std::fprintf(stderr, "cannot evaluate %s\n", path);
    }
    return evaluator;
}

// A count from the command line within [1, limit], else 0.
std::size_t parseCount(const char* text, std::size_t limit)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= 1 && value <= limit ? static_cast<std::size_t>(value) : 0;
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s DOCUMENT SIDE THREADS [CALLS]\n"
                 "       %s --trace DOCUMENT SIDE\n",
                 program, program);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool trace = argc == 4 && std::string(argv[1]) == "--trace";
    if (!trace && argc != 4 && argc != 5)
        return usage(argv[0]);
    const char* const* args = trace ? argv + 2 : argv + 1;
    const std::size_t side = parseCount(args[1], 16384);
    const std::size_t threads = trace ? 1 : parseCount(args[2], 1024);
    const std::size_t leastCalls = argc == 5 ? parseCount(argv[4], 1000) : 3;
    if (side == 0 || threads == 0 || leastCalls == 0)
        return usage(argv[0]);
    const std::unique_ptr<orv::cpu::Evaluator> evaluator = readEvaluator(args[0]);
    if (!evaluator)
        return 1;

    const orv::cpu::Grid grid = makeGrid(side);
    std::vector<float> out(side * side);
    // Unmeasured: the pages of the buffer, the helpers' threads, the caches.
    evaluator->heightGrid(grid, out.data(), static_cast<unsigned>(threads));
    if (trace) {
        raise(SIGSTOP);
        evaluator->heightGrid(grid, out.data(), 1);
        raise(SIGSTOP);
        std::printf("%s\n", evaluator->getInstructionSet().c_str());
        return 0;
    }
    constexpr double kLeastSeconds = 0.25;
    double best = 0.0;
    double wallSeconds = 0.0;
    const double processBefore = processSeconds();
    std::size_t calls = 0;
    for (; calls < leastCalls || (wallSeconds < kLeastSeconds && calls < 1000); ++calls) {
        const Clock::time_point start = Clock::now();
        evaluator->heightGrid(grid, out.data(), static_cast<unsigned>(threads));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        wallSeconds += seconds;
        best = std::max(best, static_cast<double>(out.size()) / seconds);
    }
    const double cores = (processSeconds() - processBefore) / wallSeconds;
    const double mean = static_cast<double>(out.size()) * static_cast<double>(calls) / wallSeconds;
    std::printf("%s %.3f %.2f %.3f\n", evaluator->getInstructionSet().c_str(), best / 1e6, cores, mean / 1e6);
    return 0;
}
