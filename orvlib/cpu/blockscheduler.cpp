#include "cpu/blockscheduler.h"

#include "cpu/blockrunner.h"
#include "cpu/workerpool.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace orv::cpu {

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

} // namespace

unsigned countBlockThreads(std::size_t pointCount, unsigned threads)
{
    const std::size_t blockCount = (pointCount + kBlockSize - 1) / kBlockSize;
    if (threads == 0)
        threads = getUsableCpuCount();
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>({threads, blockCount, WorkerPool::kMaxThreads + 1})));
}

void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run)
{
    const std::size_t blockCount = (pointCount + kBlockSize - 1) / kBlockSize;
    if (blockCount == 0)
        return;
    const std::size_t workers = countBlockThreads(pointCount, threads);

    // Allocated here, so that running out of memory is the caller's exception
    // and never one inside a thread.
    std::vector<std::vector<float>> scratches(workers, std::vector<float>(scratchFloats));
    // Each claim takes a few blocks while there are plenty: every claim moves
    // the counter's cache line to the claiming core, which cost about 0.2 us
    // a claim once several threads shared it. A run ends at most one claim
    // after the others, so a claim stays a small part of each thread's share.
    const std::size_t blocksPerClaim = std::clamp<std::size_t>(blockCount / (workers * 16), 1, 8);
    struct alignas(64) Counter {
        std::atomic<std::size_t> next{0};
    } nextBlock;
    const auto work = [&](float* scratch) {
        for (;;) {
            const std::size_t first = nextBlock.next.fetch_add(blocksPerClaim, std::memory_order_relaxed);
            if (first >= blockCount)
                return;
            const std::size_t last = std::min(first + blocksPerClaim, blockCount);
            for (std::size_t block = first; block < last; ++block) {
                const std::size_t begin = block * kBlockSize;
                run(scratch, begin, std::min(kBlockSize, pointCount - begin));
            }
        }
    };

    WorkerPool::getShared().run(workers - 1, [&](std::size_t participant) { work(scratches[participant].data()); });
}

} // namespace orv::cpu
