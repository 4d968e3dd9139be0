#include "cpu/blockscheduler.h"

#include "cpu/blockrunner.h"
#include "cpu/workerpool.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace orv::cpu {

std::atomic<bool> g_benchmarkWorkerPool{false};

namespace {

// The CPUs that this process may run on (those of its main thread, which the
// pool's threads take too): fewer than the machine has under taskset or a
// container's CPU set, where std::thread::hardware_concurrency still counts
// them all and one thread per CPU would crowd the allowed ones.
unsigned getUsableCpuCount()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(getpid(), sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void runBlocks(std::size_t first, std::size_t last, std::size_t pointCount, float* scratch,
               const std::function<void(float*, std::size_t, std::size_t)>& run)
{
    for (std::size_t block = first; block < last; ++block) {
        const std::size_t begin = block * kBlockSize;
        run(scratch, begin, std::min(kBlockSize, pointCount - begin));
    }
}

void forEachBlockOnPool(std::size_t pointCount, std::size_t blockCount, std::size_t workers, std::size_t scratchFloats,
                        const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run)
{
    workers = std::min(workers, WorkerPool::kMaxThreads + 1);
    std::vector<std::vector<float>> scratches(workers, std::vector<float>(scratchFloats));
    const std::size_t blocksPerClaim = std::clamp<std::size_t>(blockCount / (workers * 16), 1, 8);
    struct alignas(64) Counter {
        std::atomic<std::size_t> next{0};
    } nextBlock;
    const auto work = [&](float* scratch) {
        for (;;) {
            const std::size_t first = nextBlock.next.fetch_add(blocksPerClaim, std::memory_order_relaxed);
            if (first >= blockCount)
                return;
            runBlocks(first, std::min(first + blocksPerClaim, blockCount), pointCount, scratch, run);
        }
    };
    WorkerPool::getShared().run(workers - 1, [&](std::size_t participant) { work(scratches[participant].data()); });
}

} // namespace

void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run)
{
    const std::size_t blockCount = (pointCount + kBlockSize - 1) / kBlockSize;
    if (blockCount == 0)
        return;
    if (threads == 0)
        threads = getUsableCpuCount();
    const std::size_t workers = std::min<std::size_t>({threads, blockCount, INT_MAX});
    if (workers == 1) {
        std::vector<float> scratch(scratchFloats);
        runBlocks(0, blockCount, pointCount, scratch.data(), run);
        return;
    }
    if (g_benchmarkWorkerPool.load(std::memory_order_relaxed)) {
        forEachBlockOnPool(pointCount, blockCount, workers, scratchFloats, run);
        return;
    }
    tbb::task_arena arena(static_cast<int>(workers));
    tbb::enumerable_thread_specific<std::vector<float>> scratches(scratchFloats);
    arena.execute([&] {
        const std::size_t grain = std::clamp<std::size_t>(blockCount / (workers * 16), 1, 8);
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, blockCount, grain),
            [&](const tbb::blocked_range<std::size_t>& blocks) {
                runBlocks(blocks.begin(), blocks.end(), pointCount, scratches.local().data(), run);
            },
            tbb::simple_partitioner());
    });
}

} // namespace orv::cpu
