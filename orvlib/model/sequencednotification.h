#pragma once

#include "model/typeinstances.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orv {

/// A port notification of a module type. The type's modules hear it too, not
/// through a connection each (a large graph would pay a signal's connection
/// per module) but from the type's list of modules; so that every subscriber
/// and every module hears it in the order they subscribed (a module when it
/// was made), each subscriber is kept with the number of the last module made
/// before it connected, and firing merges the subscribers and the modules by
/// that number.
///
/// The subscribers that connected between two modules share one
/// boost::signals2::signal with the library's default parameters, made when
/// the first of them connects: nearly every type has none.
template <typename Signature>
class SequencedNotification {
public:
    using Signal = boost::signals2::signal<Signature>;

    /// `instances` are the type's modules; they must outlive every firing.
    explicit SequencedNotification(const TypeInstances& instances) : m_instances(instances) {}
    SequencedNotification(const SequencedNotification&) = delete;
    SequencedNotification& operator=(const SequencedNotification&) = delete;

    /// As Signal::connect: the subscriber hears the notification after every
    /// subscriber that connected before it and every module that exists now,
    /// and before every module made afterwards.
    template <typename... Arguments>
    boost::signals2::connection connect(Arguments&&... arguments)
    {
        const std::uint64_t after = m_instances.getLastSequence();
        // While it fires, a run of its own, which that firing does not reach.
        if (m_firing != 0 || m_runs.empty() || m_runs.back().after != after) {
            dropEmptyRuns();
            m_runs.push_back({after, std::make_unique<Signal>()});
        }
        return m_runs.back().signal->connect(std::forward<Arguments>(arguments)...);
    }

    bool empty() const { return num_slots() == 0; }
    std::size_t num_slots() const
    {
        std::size_t count = 0;
        for (const Run& run : m_runs)
            count += run.signal->num_slots();
        return count;
    }
    void disconnect_all_slots()
    {
        for (Run& run : m_runs)
            run.signal->disconnect_all_slots();
    }

    /// Fires the notification, calling `tellModule` on each module of `instances`
    /// (the type's, which only the type fires) in its turn among the
    /// subscribers. A module or a subscriber that comes while it fires is not
    /// told: it came after the change.
    template <typename TellModule, typename... Arguments>
    void fire(TypeInstances& instances, TellModule&& tellModule, Arguments&... arguments)
    {
        const std::uint64_t last = instances.getLastSequence();
        // Runs are appended while it fires, never dropped: indices stay valid,
        // and those appended are not fired.
        const std::size_t runCount = m_runs.size();
        std::size_t next = 0;
        const auto fireRunsBefore = [&](std::uint64_t sequence) {
            while (next < runCount && m_runs[next].after < sequence)
                (*m_runs[next++].signal)(arguments...);
        };
        ++m_firing;
        struct Done {
            unsigned& firing;
            ~Done() { --firing; }
        } done{m_firing};
        instances.forEach([&](Module& module) {
            fireRunsBefore(TypeInstances::sequenceOf(module));
            tellModule(module);
        });
        fireRunsBefore(last + 1);
    }

private:
    struct Run {
        // The number of the last module made before these subscribers.
        std::uint64_t after;
        std::unique_ptr<Signal> signal;
    };

    /// Keeps subscribers that come and go between modules from piling up
    /// signals; only while nothing fires, which walks the runs by index.
    void dropEmptyRuns()
    {
        if (m_firing != 0)
            return;
        m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [](const Run& run) { return run.signal->empty(); }),
                     m_runs.end());
    }

    const TypeInstances& m_instances;
    std::vector<Run> m_runs;
    unsigned m_firing = 0;
};

} // namespace orv
