#pragma once

#include "model/signalvalue.h"

#include <cstdint>

namespace orv {

/// A SignalValue held in place: the widths signals have (1 to 4) need no
/// allocation of their own; wider values, which the model carries unchanged,
/// keep their components on the heap.
class StoredSignalValue {
public:
    explicit StoredSignalValue(const SignalValue& value);
    ~StoredSignalValue();
    StoredSignalValue(const StoredSignalValue&) = delete;
    StoredSignalValue& operator=(const StoredSignalValue&) = delete;

    SignalValue get() const;
    /// Into `value`, in place; false, with no change, for another dimensionality.
    bool copyTo(SignalValue& value) const;
    /// False, with no change, for another dimensionality.
    bool set(const SignalValue& value);
    SignalType getSignalType() const { return SignalType(m_dimensionality); }

private:
    static constexpr std::uint32_t kInline = 4;

    bool isInline() const { return m_dimensionality <= kInline; }
    float* components() { return isInline() ? m_inline : m_heap; }
    const float* components() const { return isInline() ? m_inline : m_heap; }

    std::uint32_t m_dimensionality;
    union {
        float m_inline[kInline];
        float* m_heap;
    };
};

} // namespace orv
