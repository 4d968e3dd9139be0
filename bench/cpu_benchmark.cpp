// Points per second of the CPU evaluator against a hand-written loop that
// calls the same noise functions directly, single-threaded and on every core,
// the peak memory of a 4096 x 4096 grid, and each instruction set's block
// loops (ORV_CPU_LEVEL picks those of the other figures). Run by
// scripts/benchmark-cpu.

#include "handwrittenrows.h"

#include "cpu/evaluator.h"
#include "cpu/noise.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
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
    orv::DocumentParser parser(orv::stderrSink());
    auto types = parser.parseDocument(std::move(text));
    if (!types || !parser.getPrimaryType()) {
        std::fprintf(stderr, "cannot read the document\n");
        std::exit(1);
    }
    compiled.types = std::move(*types);
    const orv::Graph& graph = *parser.getPrimaryType()->getGraph();
    orv::DiagnosticList diagnostics;
    compiled.evaluator = orv::cpu::Evaluator::create(*graph.getModule("inputs")->getInput(0u),
                                                     *graph.getModule("outputs")->getOutput(0u), diagnostics);
    if (!compiled.evaluator) {
        for (const orv::Diagnostic& diagnostic : diagnostics.get())
            std::fprintf(stderr, "cannot compile: %s", diagnostic.text.c_str());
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

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One timed run: points per second, and how many cores the process ran on
// meanwhile (its processor time over the wall time). On a busy machine the
// threads get fewer cores than there are threads, and the speed-up then
// measures the machine as much as the evaluator.
struct Speed {
    double pointsPerSecond = 0.0;
    double cores = 0.0;
};

// The fastest of five runs of `run` on `points` points, with the cores of
// that same run.
template <typename Run>
Speed measure(std::size_t points, Run run)
{
    Speed best;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const double cpuBefore = processSeconds();
        const Clock::time_point start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Speed speed{static_cast<double>(points) / seconds, (processSeconds() - cpuBefore) / seconds};
        if (speed.pointsPerSecond > best.pointsPerSecond)
            best = speed;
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

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `threads` threads that each evaluate a band of the grid's rows with a
// one-thread call, started before the clock and sharing nothing: how far the
// machine itself lets the evaluation scale, with no work shared out at all.
Speed measureSeparateCalls(const orv::cpu::Evaluator& evaluator, const orv::cpu::Grid& grid, float* out,
                           unsigned threads)
{
    std::mutex mutex;
    std::condition_variable changed;
    int round = 0;
    int finished = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k) {
        workers.emplace_back([&, k] {
            orv::cpu::Grid band = grid;
            const std::size_t firstRow = grid.rows * k / threads;
            band.rows = grid.rows * (k + 1) / threads - firstRow;
            band.originY = grid.originY + static_cast<float>(firstRow) * grid.spacingY;
            std::unique_lock<std::mutex> lock(mutex);
            for (int done = 0;;) {
                changed.wait(lock, [&] { return stopping || round > done; });
                if (stopping)
                    return;
                lock.unlock();
                evaluator.heightGrid(band, out + firstRow * grid.columns, 1);
                lock.lock();
                done = round;
                ++finished;
                changed.notify_all();
            }
        });
    }
    const Speed best = measure(grid.columns * grid.rows, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        finished = 0;
        ++round;
        changed.notify_all();
        changed.wait(lock, [&] { return finished == static_cast<int>(threads); });
    });
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    return best;
}

// What "cores" means below. The threads count the CPUs that this process may
// run on (its affinity); the scaling divides by the physical cores among them,
// counted by their core and package ids, so that hyperthreads do not count as
// cores. A virtual machine's CPUs may be hyperthreads of its host all the same,
// which the guest cannot see.
struct Cores {
    unsigned logical = 1;
    unsigned physical = 1;
    bool virtualMachine = false;
};

std::string readLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

Cores countCores()
{
    Cores cores;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        cores.logical = cores.physical = std::max(1u, std::thread::hardware_concurrency());
        return cores;
    }
    std::set<std::string> physical;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        const std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        physical.insert(readLine(topology + "physical_package_id") + "/" + readLine(topology + "core_id"));
    }
    cores.logical = static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    cores.physical = static_cast<unsigned>(std::max<std::size_t>(1, physical.size()));
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.compare(0, 5, "flags") == 0) {
            cores.virtualMachine = line.find(" hypervisor") != std::string::npos;
            break;
        }
    }
    return cores;
}

void compare(const char* name, const orv::cpu::Evaluator& evaluator, float (*handWritten)(float, float),
             void (*handWrittenRow)(const float*, float, float*, std::size_t), const Cores& cores)
{
    const orv::cpu::Grid grid = makeGrid(512);
    const orv::cpu::Grid wide = makeGrid(2048);
    const std::size_t points = grid.columns * grid.rows;
    const std::size_t widePoints = wide.columns * wide.rows;
    std::vector<float> out(widePoints);
    std::vector<float> reference(points);

    const double hand = measure(points, [&] { handWrittenGrid(grid, reference.data(), handWritten); }).pointsPerSecond;
    const double single = measure(points, [&] { evaluator.heightGrid(grid, out.data(), 1); }).pointsPerSecond;
    evaluator.heightGrid(grid, out.data(), 1);
    const bool same = std::equal(reference.begin(), reference.end(), out.begin());

    std::printf("%s (%zu operations, %s loops)\n", name, evaluator.getOperationCount(),
                evaluator.getInstructionSet().c_str());
    std::printf("  hand-written loop, point by point, 1 thread:  %8.2f Mpoints/s\n", hand / 1e6);
    if (handwritten::isAvailable()) {
        const double rows =
            measure(points, [&] { handWrittenRows(grid, reference.data(), handWrittenRow); }).pointsPerSecond;
        std::printf("  hand-written loop, vectorised rows, 1 thread: %8.2f Mpoints/s\n", rows / 1e6);
        std::printf("  evaluator, 1 thread:                          %8.2f Mpoints/s  (%.2fx the point-by-point "
                    "loop, %.2fx the vectorised one)\n",
                    single / 1e6, single / hand, single / rows);
    } else {
        std::printf("  evaluator, 1 thread:                          %8.2f Mpoints/s  (%.2fx the hand-written loop)\n",
                    single / 1e6, single / hand);
    }
    // The speed-up over one thread on the same grid, per physical core (the
    // scaling), and per core that the run actually had: the second is the
    // evaluator's own efficiency, whatever else the machine was running. The
    // one-thread run is as long as the others, so that a short burst of a
    // faster clock counts for neither more than for the other.
    const double base = measure(widePoints, [&] { evaluator.heightGrid(wide, out.data(), 1); }).pointsPerSecond;
    std::printf("  evaluator,  1 thread, %zu x %zu:              %8.2f Mpoints/s\n", wide.columns, wide.rows,
                base / 1e6);
    std::vector<unsigned> threadCounts;
    for (unsigned threads = 2; threads < cores.logical; threads *= 2)
        threadCounts.push_back(threads);
    threadCounts.push_back(cores.logical);
    for (const unsigned threads : threadCounts) {
        const Speed speed = measure(widePoints, [&] { evaluator.heightGrid(wide, out.data(), threads); });
        const double speedUp = speed.pointsPerSecond / base;
        std::printf("  evaluator, %2u threads:                        %8.2f Mpoints/s  (%.2fx one thread = %.2f x %s; "
                    "on %.1f cores: %.2f x the cores it had)\n",
                    threads, speed.pointsPerSecond / 1e6, speedUp, speedUp / std::min(threads, cores.physical),
                    threads < cores.physical ? "threads" : "cores", speed.cores, speedUp / speed.cores);
    }
    // A game fills tiles, one call each: with a call this short, what it
    // costs to get the threads going shows.
    const orv::cpu::Grid tile = makeGrid(256);
    constexpr int kTiles = 16;
    const Speed tiles = measure(kTiles * tile.columns * tile.rows, [&] {
        for (int k = 0; k < kTiles; ++k)
            evaluator.heightGrid(tile, out.data(), cores.logical);
    });
    std::printf("  evaluator, %2u threads, 256 x 256 tiles:       %8.2f Mpoints/s  (%.2fx one thread; on %.1f cores)\n",
                cores.logical, tiles.pointsPerSecond / 1e6, tiles.pointsPerSecond / base, tiles.cores);
    const Speed limit = measureSeparateCalls(evaluator, wide, out.data(), cores.logical);
    // A band that waits for a core holds up the whole run, so compare the
    // cores they had rather than the speed-up.
    std::printf("  %2u one-thread calls at once, a band each:     %8.2f Mpoints/s  (%.2fx one thread; on %.1f cores: "
                "%.2f x the cores they had)\n",
                cores.logical, limit.pointsPerSecond / 1e6, limit.pointsPerSecond / base, limit.cores,
                limit.pointsPerSecond / base / limit.cores);
    std::printf("  same heights as the point-by-point loop: %s\n", same ? "yes" : "NO");
}

// Grids of several sizes, one call each, on one thread, four and all: the
// small ones show what a call costs beyond its points (getting the threads
// going and waiting for them). Medians of 11 rounds of enough calls for two
// million points, as the machine's load moves single runs by half.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void gridSizes(const char* name, const orv::cpu::Evaluator& evaluator, const Cores& cores)
{
    const unsigned threadCounts[] = {1, std::min(4u, cores.logical), cores.logical};
    std::printf("%s, one call per grid, Mpoints/s on %u, %u and %u threads:\n", name, threadCounts[0],
                threadCounts[1], threadCounts[2]);
    for (const std::size_t side : {64, 256, 1024, 2048}) {
        const orv::cpu::Grid grid = makeGrid(side);
        std::vector<float> out(side * side);
        const std::size_t calls = std::max<std::size_t>(1, (std::size_t(1) << 21) / (side * side));
        std::vector<double> speeds[3];
        for (int round = 0; round < 11; ++round) {
            for (int k = 0; k < 3; ++k) {
                const Clock::time_point start = Clock::now();
                for (std::size_t call = 0; call < calls; ++call)
                    evaluator.heightGrid(grid, out.data(), threadCounts[k]);
                speeds[k].push_back(static_cast<double>(calls * side * side) /
                                    std::chrono::duration<double>(Clock::now() - start).count() / 1e6);
            }
        }
        std::printf("  %4zu x %4zu %9.1f %9.1f %9.1f\n", side, side, median(speeds[0]), median(speeds[1]),
                    median(speeds[2]));
    }
}

// Every instruction set that this processor runs, on one thread and on all,
// at 2048 x 2048, with a check that each gives the first one's heights.
void instructionSets(const char* name, orv::cpu::Evaluator evaluator, const Cores& cores)
{
    const orv::cpu::Grid wide = makeGrid(2048);
    const std::size_t points = wide.columns * wide.rows;
    std::vector<float> out(points);
    std::vector<float> first;
    std::printf("%s, 2048 x 2048, Mpoints/s on 1 and %u threads:\n", name, cores.logical);
    for (const std::string& instructionSet : orv::cpu::Evaluator::getInstructionSets()) {
        evaluator.setInstructionSet(instructionSet);
        const double one = measure(points, [&] { evaluator.heightGrid(wide, out.data(), 1); }).pointsPerSecond;
        const double all =
            measure(points, [&] { evaluator.heightGrid(wide, out.data(), cores.logical); }).pointsPerSecond;
        if (first.empty())
            first = out;
        std::printf("  %-8s %9.1f %9.1f  same heights: %s\n", instructionSet.c_str(), one / 1e6, all / 1e6,
                    out == first ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXAMPLES_DIRECTORY\n", argv[0]);
        return 2;
    }
    const Cores cores = countCores();
    std::printf("%u CPUs for this process, %u physical cores (%s)\n", cores.logical, cores.physical,
                cores.virtualMachine ? "a virtual machine: its cores may be hyperthreads of the host"
                                     : "no hypervisor");
    const Compiled terrain = compile(readFile(std::string(argv[1]) + "/terrain.orv.json"));
    const Compiled fbm = compile(kFbmDocument);

    // First, while the process is small: the peak memory of a large grid.
    {
        const long before = peakResidentKiB();
        const orv::cpu::Grid grid = makeGrid(4096);
        std::vector<float> out(grid.columns * grid.rows);
        const Clock::time_point start = Clock::now();
        terrain.evaluator->heightGrid(grid, out.data(), cores.logical);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long after = peakResidentKiB();
        const double bufferMiB = static_cast<double>(out.size() * sizeof(float)) / (1 << 20);
        std::printf("terrain 4096 x 4096 on %u threads: %.2f s; peak resident %.1f MiB, of which the output "
                    "buffer %.1f MiB and everything else %.1f MiB (%.1f MiB before the grid)\n",
                    cores.logical, seconds, after / 1024.0, bufferMiB, after / 1024.0 - bufferMiB, before / 1024.0);
    }

    instructionSets("terrain.orv.json", *terrain.evaluator, cores);
    instructionSets("fbm2, 6 octaves", *fbm.evaluator, cores);
    compare("terrain.orv.json", *terrain.evaluator, terrainHeight, handwritten::terrainRow, cores);
    compare("fbm2, 6 octaves", *fbm.evaluator, fbmHeight, handwritten::fbmRow, cores);
    gridSizes("terrain.orv.json", *terrain.evaluator, cores);
    gridSizes("fbm2, 6 octaves", *fbm.evaluator, cores);
    return 0;
}
