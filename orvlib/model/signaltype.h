#pragma once

#include <cstdint>

namespace orv {

/// The width of a signal: the number of float components (1 to 4 are
/// meaningful; any value is carried unchanged).
class SignalType {
public:
    SignalType(unsigned dimensionality) : m_dimensionality(dimensionality) {}

    unsigned getDimensionality() const { return m_dimensionality; }

    bool operator==(const SignalType& other) const { return m_dimensionality == other.m_dimensionality; }
    bool operator!=(const SignalType& other) const { return !(*this == other); }

    /// The model's only compatibility rule: equal dimensionality.
    bool isConvertibleTo(const SignalType& other) const { return *this == other; }

private:
    std::uint32_t m_dimensionality;
};

} // namespace orv
