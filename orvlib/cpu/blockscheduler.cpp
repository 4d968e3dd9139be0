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

void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run)
{
    const std::size_t blockCount = (pointCount + kBlockSize - 1) / kBlockSize;
    if (blockCount == 0)
        return;
    if (threads == 0)
        threads = getUsableCpuCount();
    const std::size_t workers = std::min<std::size_t>({threads, blockCount, WorkerPool::kMaxThreads + 1});

    // Allocated here, so that running out of memory is the caller's exception
    // and never one inside a thread.
    std::vector<std::vector<float>> scratches(workers, std::vector<float>(scratchFloats));
    std::atomic<std::size_t> nextBlock{0};
    const auto work = [&](float* scratch) {
        for (;;) {
            const std::size_t block = nextBlock.fetch_add(1, std::memory_order_relaxed);
            if (block >= blockCount)
                return;
            const std::size_t begin = block * kBlockSize;
            run(scratch, begin, std::min(kBlockSize, pointCount - begin));
        }
    };

    WorkerPool::getShared().run(workers - 1, [&](std::size_t participant) { work(scratches[participant].data()); });
}

} // namespace orv::cpu
