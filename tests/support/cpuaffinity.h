#pragma once

#include <sched.h>

namespace orvtest {

/// Confines the calling thread to the first CPU it may run on, as
/// `taskset -c N` confines a process, until it is destroyed.
class ConfinedToOneCpu {
public:
    ConfinedToOneCpu()
    {
        CPU_ZERO(&m_before);
        if (sched_getaffinity(0, sizeof m_before, &m_before) != 0 || CPU_COUNT(&m_before) == 0)
            return;
        int first = 0;
        while (!CPU_ISSET(first, &m_before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_confined = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~ConfinedToOneCpu()
    {
        if (m_confined)
            sched_setaffinity(0, sizeof m_before, &m_before);
    }
    ConfinedToOneCpu(const ConfinedToOneCpu&) = delete;
    ConfinedToOneCpu& operator=(const ConfinedToOneCpu&) = delete;

    bool isConfined() const { return m_confined; }
    /// The CPUs the thread could run on before.
    const cpu_set_t& getBefore() const { return m_before; }

private:
    cpu_set_t m_before;
    bool m_confined = false;
};

} // namespace orvtest
