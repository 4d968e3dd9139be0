#pragma once

#include "model/signaltype.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv {

/// A constant of some SignalType: exactly as many float components as its
/// dimensionality.
class SignalValue {
public:
    /// All components 0.
    SignalValue(SignalType type) : m_signalType(type), m_components(type.getDimensionality(), 0.0f) {}
    SignalValue(float value) : m_signalType(1), m_components{value} {}
    SignalValue(std::vector<float> components)
        : m_signalType(static_cast<unsigned>(components.size())), m_components(std::move(components))
    {
    }
    SignalValue(const SignalValue& other) = default;
    /// Leaves `other` to be destroyed only.
    SignalValue(SignalValue&& other) = default;

    /// Copies the components; the type stays. Throws std::invalid_argument,
    /// with no change, for a value of another dimensionality.
    SignalValue& operator=(const SignalValue& rhs)
    {
        if (!rhs.m_signalType.isConvertibleTo(m_signalType))
            throw std::invalid_argument("a signal value is assigned only a value of its own dimensionality");
        m_components = rhs.m_components;
        return *this;
    }

    /// Copies as many components as the dimensionality from `components`, in
    /// place: a value refilled this way allocates nothing.
    void setComponents(const float* components)
    {
        std::copy(components, components + m_components.size(), m_components.begin());
    }

    const SignalType& getSignalType() const { return m_signalType; }
    const std::vector<float>& getComponents() const { return m_components; }
    /// Unchecked: callers index below the dimensionality.
    float operator[](unsigned index) const { return m_components[index]; }

private:
    SignalType m_signalType;
    std::vector<float> m_components;
};

} // namespace orv
