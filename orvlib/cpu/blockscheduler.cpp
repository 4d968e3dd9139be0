#include "cpu/blockscheduler.h"

#include "cpu/blockrunner.h"

#ifndef ORV_CPU_WITHOUT_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#endif

#include <algorithm>
#include <thread>
#include <vector>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace orv::cpu {

namespace {

// The CPUs that this process may run on (those of its main thread): fewer
// than the machine has under taskset or a container's CPU set, where
// std::thread::hardware_concurrency still counts them all and one thread per
// CPU would crowd the allowed ones. Read at each call, so that a process that
// narrows its CPUs later gets fewer threads.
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

// The units go to threads made for the call where oneTBB cannot serve:
// - under ThreadSanitizer, since Debian's oneTBB is not built for it, which
//   cannot see its tasks change hands and reports the data of every task that
//   another thread takes; it sees these threads' starts and joins;
// - in a child process forked after oneTBB started, whose copy of oneTBB's
//   state may hold a lock that one of the parent's threads had at the fork,
//   and would hang the child's first parallel call.
// Each unit (a block, a range's index) is handed out once: `run(scratch, unit)`.
void runOnThreadsOfTheCall(std::size_t blockCount, std::size_t workers, std::size_t scratchFloats,
                           const std::function<void(float*, std::size_t)>& run)
{
    std::atomic<std::size_t> nextBlock{0};
    std::mutex mutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            std::vector<float> scratch(scratchFloats);
            for (std::size_t block = nextBlock++; block < blockCount; block = nextBlock++)
                run(scratch.data(), block);
        } catch (...) {
            nextBlock = blockCount;
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t k = 1; k < workers; ++k)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // The blocks go to the threads that did start.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

/// Whether the calls of this process go to oneTBB: not under ThreadSanitizer,
/// nor in a process forked from one where oneTBB had started. The first
/// caller's process is oneTBB's.
bool usesTbb()
{
#if defined(ORV_THREAD_SANITIZER) || defined(ORV_CPU_WITHOUT_TBB)
    return false;
#elif defined(__linux__)
    static std::atomic<pid_t> tbbProcess{0};
    const pid_t process = getpid();
    pid_t expected = 0;
    return tbbProcess.compare_exchange_strong(expected, process) || expected == process;
#else
    return true;
#endif
}

} // namespace

namespace {

// At most `threads` (0: the usable CPUs), one per unit, within oneTBB's limit.
unsigned countWorkers(std::size_t unitCount, unsigned threads)
{
    if (threads == 0)
        threads = getUsableCpuCount();
#ifdef ORV_CPU_WITHOUT_TBB
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, unitCount)));
#else
    if (!usesTbb())
        return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, unitCount)));
    // oneTBB has as many threads as the process had CPUs when it started
    // (and says so on standard error to an arena that asks for more).
    const std::size_t tbbThreads = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>({threads, unitCount, std::max<std::size_t>(tbbThreads, 1)})));
#endif
}

} // namespace

unsigned countBlockThreads(std::size_t pointCount, unsigned threads)
{
    return countWorkers((pointCount + kBlockSize - 1) / kBlockSize, threads);
}

void forEachRange(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& run)
{
    if (count == 0)
        return;
    const std::size_t workers = countWorkers(count, threads);
    if (workers == 1) {
        run(0, count);
        return;
    }
    if (!usesTbb()) {
        runOnThreadsOfTheCall(count, workers, 0, [&run](float*, std::size_t index) { run(index, index + 1); });
        return;
    }
#ifndef ORV_CPU_WITHOUT_TBB
    tbb::task_arena arena(static_cast<int>(workers));
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                          [&](const tbb::blocked_range<std::size_t>& range) { run(range.begin(), range.end()); });
    });
#endif
}

void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run)
{
    const std::size_t blockCount = (pointCount + kBlockSize - 1) / kBlockSize;
    if (blockCount == 0)
        return;
    const std::size_t workers = countBlockThreads(pointCount, threads);
    if (workers == 1) {
        std::vector<float> scratch(scratchFloats);
        runBlocks(0, blockCount, pointCount, scratch.data(), run);
        return;
    }
    if (!usesTbb()) {
        runOnThreadsOfTheCall(blockCount, workers, scratchFloats, [&](float* scratch, std::size_t block) {
            runBlocks(block, block + 1, pointCount, scratch, run);
        });
        return;
    }
#ifndef ORV_CPU_WITHOUT_TBB
    // An arena per call: its caller works in it, and oneTBB's threads (kept
    // between calls) join it as they are free, shared with other callers'
    // arenas.
    tbb::task_arena arena(static_cast<int>(workers));
    tbb::enumerable_thread_specific<std::vector<float>> scratches(scratchFloats);
    // Ranges of a few blocks while there are plenty: each range is a task to
    // hand out, and a run ends at most one range after the others, so that a
    // range stays a small part of each thread's share.
    const std::size_t blocksPerRange = std::clamp<std::size_t>(blockCount / (workers * 16), 1, 8);
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, blockCount, blocksPerRange),
            [&](const tbb::blocked_range<std::size_t>& blocks) {
                runBlocks(blocks.begin(), blocks.end(), pointCount, scratches.local().data(), run);
            },
            tbb::simple_partitioner());
    });
#endif
}

} // namespace orv::cpu
