/*
 * Runs a WorkerPool under varied loads and checks that run returns after the work is complete,
 * whatever number of helpers came. Most tests hand each participant the same Supply, which gives
 * out items through an atomic counter and records who took them; its results are read once run has
 * returned or the calling threads are joined. The rest cover an exception thrown by the caller,
 * who is participant 0, and the CPU affinity of the pool's threads.
 */
#include "cpu/workerpool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using orv::cpu::WorkerPool;

// A supply of items that the participants of one run share, the way the
// block scheduler shares its blocks: records who took each item.
class Supply {
public:
    explicit Supply(std::size_t items) : m_takenBy(items, kNobody) {}

    void drain(std::size_t participant)
    {
        {
            // The set needs the lock, unlike the items below. insert reports false in second if
            // the same number has already come, so a Supply serves one run only.
            const std::lock_guard<std::mutex> lock(m_mutex);
            EXPECT_TRUE(m_participants.insert(participant).second) << "participant " << participant << " came twice";
        }
        // The atomic increment gives each index to one participant, so the writes to m_takenBy go
        // to different elements and need no lock. Each participant leaves with an index past the
        // end, so m_next finishes above the item count.
        for (std::size_t item = m_next++; item < m_takenBy.size(); item = m_next++) {
            // Slow enough that the helpers get a share.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            m_takenBy[item] = participant;
            m_done.fetch_add(1);
        }
    }

    // Takes no lock, so it may be called only when no participant is still draining. The count
    // also catches an item handled twice, which the markers alone would not show.
    bool everyItemTaken() const
    {
        for (const std::size_t participant : m_takenBy) {
            if (participant == kNobody)
                return false;
        }
        return m_done.load() == m_takenBy.size();
    }
    std::set<std::size_t> getParticipants() const { return m_participants; }

private:
    // The largest size_t, which cannot be mistaken for a participant's number.
    static constexpr std::size_t kNobody = ~std::size_t(0);
    std::vector<std::size_t> m_takenBy;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_done{0};
    std::mutex m_mutex;
    std::set<std::size_t> m_participants;
};

TEST(WorkerPool, ParticipantsShareTheWorkAndAreDoneOnReturn)
{
    WorkerPool pool;
    for (const std::size_t helpers : {0u, 1u, 3u, 7u}) {
        // Again and again: the pool's threads serve one run after another.
        for (int repeat = 0; repeat < 20; ++repeat) {
            Supply supply(200);
            // supply lives on this stack frame and is captured by reference, so run must not
            // return while a helper still uses it.
            pool.run(helpers, [&](std::size_t participant) { supply.drain(participant); });
            EXPECT_TRUE(supply.everyItemTaken()) << helpers;
            const std::set<std::size_t> participants = supply.getParticipants();
            ASSERT_FALSE(participants.empty());
            // The set is ordered: its first element is the lowest participant and its last the
            // highest. With 3 helpers the numbers may run from 0 to 3.
            EXPECT_EQ(*participants.begin(), 0u) << "the caller works too";
            EXPECT_LE(*participants.rbegin(), helpers);
        }
    }
}

TEST(WorkerPool, HelpersNeverExceedTheLimit)
{
    WorkerPool pool;
    Supply supply(2000);
    pool.run(WorkerPool::kMaxThreads * 4, [&](std::size_t participant) { supply.drain(participant); });
    EXPECT_TRUE(supply.everyItemTaken());
    // The caller is number 0, so a full set of helpers is numbered up to kMaxThreads itself.
    EXPECT_LE(*supply.getParticipants().rbegin(), WorkerPool::kMaxThreads);
}

TEST(WorkerPool, ConcurrentCallersAllFinishWhenThePoolIsBusy)
{
    // Six callers that each want four helpers, from a pool of four threads:
    // most runs get fewer helpers or none, and still finish.
    WorkerPool pool;
    // A Supply holds a mutex and atomics and cannot be moved, as a growing vector would require. A
    // deque builds it in place and keeps the references to earlier ones valid.
    std::deque<Supply> supplies;
    for (std::size_t k = 0; k < 6; ++k)
        supplies.emplace_back(300);
    std::vector<std::thread> callers;
    for (Supply& supply : supplies)
        callers.emplace_back([&pool, &supply] {
            for (int repeat = 0; repeat < 3; ++repeat)
                pool.run(repeat == 0 ? 4 : 0, [&](std::size_t participant) {
                    // The later rounds must not drain again: the caller would come as participant
                    // 0 a second time and fail the check in drain.
                    if (repeat == 0)
                        supply.drain(participant);
                });
        });
    for (std::thread& caller : callers)
        caller.join();
    for (const Supply& supply : supplies)
        EXPECT_TRUE(supply.everyItemTaken());
}

TEST(WorkerPool, TheCallersExceptionLeavesAfterTheHelpers)
{
    WorkerPool pool;
    std::atomic<int> helpersRunning{0};
    std::atomic<bool> helperOutlivedTheRun{false};
    std::atomic<bool> returned{false};
    EXPECT_THROW(pool.run(3,
                          [&](std::size_t participant) {
                              if (participant == 0) {
                                  // Gives the helpers time to start. Their 20 ms outlast these 5,
                                  // so the exception is thrown while they are still at work and
                                  // run has to hold it back until they finish.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  throw std::runtime_error("caller fails");
                              }
                              ++helpersRunning;
                              std::this_thread::sleep_for(std::chrono::milliseconds(20));
                              if (returned.load())
                                  helperOutlivedTheRun = true;
                              --helpersRunning;
                          }),
                 std::runtime_error);
    returned = true;
    // A helper still asleep after run would be counted here, since it decrements after its sleep.
    EXPECT_EQ(helpersRunning.load(), 0);
    EXPECT_FALSE(helperOutlivedTheRun.load());
    // The pool still serves.
    Supply supply(50);
    pool.run(3, [&](std::size_t participant) { supply.drain(participant); });
    EXPECT_TRUE(supply.everyItemTaken());
}

TEST(WorkerPool, ThreadsMadeByAPinnedCallerRunOnTheProcesssCpus)
{
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    // With a single CPU the pinned mask and the process's mask would be equal, and the test could
    // tell nothing.
    if (CPU_COUNT(&process) < 2)
        GTEST_SKIP() << "one CPU only";
    WorkerPool pool;
    std::mutex mutex;
    std::vector<int> helperCpuCounts;
    // Pins a thread of its own so that the test's main thread keeps its mask. On Linux a new
    // thread inherits the mask of its creator, so helpers made by this caller would see one CPU
    // unless the pool widens their mask.
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        int first = 0;
        // Searches for a CPU the process may use, since setting a mask without one would fail. The
        // loop ends because at least two bits are set.
        while (!CPU_ISSET(first, &process))
            ++first;
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pool.run(2, [&](std::size_t participant) {
            if (participant == 0) {
                // Long enough for both helpers to come.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return;
            }
            cpu_set_t mine;
            CPU_ZERO(&mine);
            sched_getaffinity(0, sizeof mine, &mine);
            // Both helpers may append at the same time.
            const std::lock_guard<std::mutex> lock(mutex);
            helperCpuCounts.push_back(CPU_COUNT(&mine));
        });
    });
    pinned.join();
    // An empty list would let the loop below pass without checking anything, for example if no
    // helper came.
    ASSERT_FALSE(helperCpuCounts.empty());
    for (const int count : helperCpuCounts)
        EXPECT_EQ(count, CPU_COUNT(&process));
}

} // namespace
