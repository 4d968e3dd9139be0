#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::cpu {

/// Threads that wait between calls for work to help with, so that a call
/// spread over several threads does not start and end its threads each time:
/// on a virtual machine, making and joining 14 threads took milliseconds,
/// more than a tile of heights takes to compute.
///
/// The calling thread always works too, so every call finishes even when
/// every pool thread is busy with another caller: it then has fewer helpers.
/// The pool's threads run on the CPUs of the process's main thread, whatever
/// the CPUs of the caller that made them.
class WorkerPool {
public:
    /// The pool that every evaluator shares, made on first use.
    static WorkerPool& getShared();

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    /// Calls work(0) on the calling thread and work(1) ... work(helpers) on
    /// pool threads as they become free, at once, and returns when every call
    /// has returned. A helper that has not started when the caller's own call
    /// returns makes no call at all: `work` is meant to take its share of a
    /// common supply until that runs out. The pool grows to the helpers asked
    /// for, up to kMaxThreads, and as far as the system lets it start threads;
    /// participants are numbered below the pool's size plus one.
    void run(std::size_t helpers, const std::function<void(std::size_t participant)>& work);

    /// More threads than this never help a loop that only computes.
    static constexpr std::size_t kMaxThreads = 256;

private:
    struct Job {
        Job(const std::function<void(std::size_t)>& work, std::size_t wanted) : work(&work), wanted(wanted) {}

        const std::function<void(std::size_t)>* work;
        std::size_t wanted;
        std::size_t joined = 0;
        std::size_t running = 0;
        std::condition_variable finished;
    };

    void grow(std::size_t threads);
    void serve();
    /// Takes `job` off the queue and waits for its helpers; `lock` holds m_mutex.
    void finish(Job& job, std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job*> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace orv::cpu
