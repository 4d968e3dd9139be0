#include "cpu/workerpool.h"

#include <algorithm>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace orv::cpu {

namespace {

// A new thread inherits the CPUs of the thread that made it: one caller pinned
// to a single CPU would otherwise pin the pool, and every later caller's
// helpers with it. The pool's threads take the process's CPUs instead, those
// of its main thread.
void followProcessAffinity()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(getpid(), sizeof allowed, &allowed) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
#endif
}

} // namespace

WorkerPool& WorkerPool::getShared()
{
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::grow(std::size_t threads)
{
    threads = std::min(threads, kMaxThreads);
    while (m_threads.size() < threads) {
        try {
            m_threads.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // The work goes to the threads that did start.
            return;
        }
    }
}

void WorkerPool::run(std::size_t helpers, const std::function<void(std::size_t participant)>& work)
{
    if (helpers == 0) {
        work(0);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    grow(helpers);
    // Participants are numbered up to what the pool can give, never beyond.
    helpers = std::min(helpers, m_threads.size());
    if (helpers == 0) {
        lock.unlock();
        work(0);
        return;
    }
    Job job(work, helpers);
    m_jobs.push_back(&job);
    // Read under the lock: another caller's grow() may append meanwhile.
    const bool wakeAll = helpers >= m_threads.size();
    lock.unlock();
    if (wakeAll)
        m_wake.notify_all();
    else
        for (std::size_t k = 0; k < helpers; ++k)
            m_wake.notify_one();

    try {
        work(0);
    } catch (...) {
        // The helpers still use the job, which lives on this stack.
        lock.lock();
        finish(job, lock);
        throw;
    }
    lock.lock();
    finish(job, lock);
}

void WorkerPool::finish(Job& job, std::unique_lock<std::mutex>& lock)
{
    if (job.wanted > 0)
        m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
    job.finished.wait(lock, [&job] { return job.running == 0; });
}

void WorkerPool::serve()
{
    followProcessAffinity();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        Job& job = *m_jobs.front();
        const std::size_t participant = ++job.joined;
        if (--job.wanted == 0)
            m_jobs.pop_front();
        ++job.running;
        lock.unlock();
        (*job.work)(participant);
        lock.lock();
        // Under the lock: the caller cannot see 0 and end the job before this
        // thread is done with it.
        if (--job.running == 0)
            job.finished.notify_one();
    }
}

} // namespace orv::cpu
