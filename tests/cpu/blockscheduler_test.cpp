#include "cpu/blockrunner.h"
#include "cpu/blockscheduler.h"

#include "support/cpuaffinity.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using orv::cpu::forEachBlock;
using orv::cpu::kBlockSize;

// Which scratch covered each point, whether a point came twice, and how
// many threads worked at once at the most. oneTBB's threads may leave a call
// and others join it, so that more threads than that can take part in turn.
struct Coverage {
    std::vector<const float*> scratchOf;
    bool twice = false;
    std::set<const float*> scratches;
    std::size_t mostAtOnce = 0;
};

Coverage cover(std::size_t points, unsigned threads, std::size_t scratchFloats = 4)
{
    Coverage coverage;
    coverage.scratchOf.assign(points, nullptr);
    std::mutex mutex;
    std::atomic<std::size_t> atOnce{0};
    std::atomic<std::size_t> mostAtOnce{0};
    forEachBlock(points, threads, scratchFloats, [&](float* scratch, std::size_t begin, std::size_t count) {
        const std::size_t working = ++atOnce;
        for (std::size_t most = mostAtOnce; working > most && !mostAtOnce.compare_exchange_weak(most, working);) {
        }
        // Each thread's own scratch: written here, read back unchanged.
        scratch[0] = static_cast<float>(begin);
        EXPECT_EQ(begin % kBlockSize, 0u);
        EXPECT_EQ(count, std::min(kBlockSize, points - begin));
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(scratch[0], static_cast<float>(begin));
        coverage.scratches.insert(scratch);
        for (std::size_t j = begin; j < begin + count; ++j) {
            coverage.twice = coverage.twice || coverage.scratchOf[j];
            coverage.scratchOf[j] = scratch;
        }
        --atOnce;
    });
    coverage.mostAtOnce = mostAtOnce;
    return coverage;
}

TEST(BlockScheduler, EveryPointOnceWhateverTheThreads)
{
    // The last: claims of several blocks, the last claim short.
    const std::size_t sizes[] = {
        0, 1, kBlockSize - 1, kBlockSize, kBlockSize + 1, 37 * kBlockSize + 5, 1001 * kBlockSize + 3,
    };
    for (const std::size_t points : sizes) {
        for (const unsigned threads : {0u, 1u, 2u, 7u, 1000u}) {
            const Coverage coverage = cover(points, threads);
            EXPECT_FALSE(coverage.twice) << points << " points, " << threads << " threads";
            for (const float* scratch : coverage.scratchOf)
                ASSERT_NE(scratch, nullptr) << points << " points, " << threads << " threads";
            const std::size_t blocks = (points + kBlockSize - 1) / kBlockSize;
            if (threads > 0) {
                EXPECT_LE(coverage.mostAtOnce, std::min<std::size_t>(threads, blocks));
            }
        }
    }
}

TEST(BlockScheduler, MoreThreadsThanCpusWriteNothingToStandardError)
{
    // What asks oneTBB for more threads than it has makes it warn there.
    const orvtest::TempDirectory directory;
    const std::string path = directory.path() + "/stderr";
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    const Coverage coverage = cover(400 * kBlockSize, 1000);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_FALSE(coverage.twice);
    EXPECT_EQ(orvtest::readText(path), "");
}

TEST(BlockScheduler, AllThreadsMeansTheCpusTheProcessMayUse)
{
    // Confined to one CPU, as under taskset, "all threads" is the caller alone.
    Coverage confined;
    {
        const orvtest::ConfinedToOneCpu oneCpu;
        ASSERT_TRUE(oneCpu.isConfined());
        confined = cover(64 * kBlockSize, 0);
    }
    EXPECT_EQ(confined.mostAtOnce, 1u);
}

// The first caller that asks for threads may be confined to one CPU: the
// threads made for it must still run on every CPU of the process, or every
// later caller's would be confined too.
TEST(BlockScheduler, ThreadsMadeForAPinnedCallerRunOnTheProcesssCpus)
{
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    if (CPU_COUNT(&process) < 2)
        GTEST_SKIP() << "one CPU only";
    std::mutex mutex;
    std::vector<int> helperCpuCounts;
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        int first = 0;
        while (!CPU_ISSET(first, &process))
            ++first;
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const std::thread::id caller = std::this_thread::get_id();
        // Slow blocks, so that the helpers come.
        forEachBlock(64 * kBlockSize, 3, 1, [&](float*, std::size_t, std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::this_thread::get_id() == caller)
                return;
            cpu_set_t mine;
            CPU_ZERO(&mine);
            sched_getaffinity(0, sizeof mine, &mine);
            const std::lock_guard<std::mutex> lock(mutex);
            helperCpuCounts.push_back(CPU_COUNT(&mine));
        });
    });
    pinned.join();
    ASSERT_FALSE(helperCpuCounts.empty());
    for (const int count : helperCpuCounts)
        ASSERT_EQ(count, CPU_COUNT(&process));
}

TEST(BlockScheduler, AnExceptionOfOneBlockReachesTheCaller)
{
    std::atomic<int> calls{0};
    EXPECT_THROW(forEachBlock(100 * kBlockSize, 4, 1,
                              [&](float*, std::size_t begin, std::size_t) {
                                  ++calls;
                                  if (begin == 37 * kBlockSize)
                                      throw std::runtime_error("block 37");
                              }),
                 std::runtime_error);
    // The scheduler serves again afterwards.
    const Coverage coverage = cover(50 * kBlockSize, 4);
    EXPECT_FALSE(coverage.twice);
}

} // namespace
