#pragma once

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <memory>
#include <utility>

namespace orv {

/// A change notification of a model object: a boost::signals2::signal with the
/// library's default parameters, made when the first subscriber connects.
/// Nearly all model objects are never observed, and an unused signal still
/// costs some 460 bytes, which would make notifications the bulk of a large
/// graph's memory. Until then firing does nothing, as for a signal without
/// subscribers.
template <typename Signature>
class Notification {
public:
    using Signal = boost::signals2::signal<Signature>;

    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    /// As Signal::connect: subscribers are called in the order of connecting.
    template <typename... Arguments>
    boost::signals2::connection connect(Arguments&&... arguments)
    {
        return signal().connect(std::forward<Arguments>(arguments)...);
    }

    /// Fires the notification; only the object it belongs to does this.
    template <typename... Arguments>
    void operator()(Arguments&&... arguments)
    {
        if (m_signal)
            (*m_signal)(std::forward<Arguments>(arguments)...);
    }

    bool empty() const { return !m_signal || m_signal->empty(); }
    std::size_t num_slots() const { return m_signal ? m_signal->num_slots() : 0; }
    void disconnect_all_slots()
    {
        if (m_signal)
            m_signal->disconnect_all_slots();
    }

    /// The signal itself, for the rest of its interface.
    Signal& signal()
    {
        if (!m_signal)
            m_signal = std::make_unique<Signal>();
        return *m_signal;
    }

private:
    std::unique_ptr<Signal> m_signal;
};

} // namespace orv
