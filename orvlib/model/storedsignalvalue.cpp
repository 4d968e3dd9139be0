/*
 * Copies a signal value's components into an inline or heap buffer and back, choosing by the
 * stored dimensionality, which stays fixed after construction.
 */
#include "model/storedsignalvalue.h"

#include <algorithm>
#include <vector>

namespace orv {

StoredSignalValue::StoredSignalValue(const SignalValue& value)
    : m_dimensionality(value.getSignalType().getDimensionality())
{
    // The buffer must exist before set copies into it. A width of 4 stays inline; a width of 5
    // allocates five floats, which the destructor frees by the same test.
    if (!isInline())
        m_heap = new float[m_dimensionality];
    set(value);
}

StoredSignalValue::~StoredSignalValue()
{
    if (!isInline())
        delete[] m_heap;
}

SignalValue StoredSignalValue::get() const
{
    return SignalValue(std::vector<float>(components(), components() + m_dimensionality));
}

bool StoredSignalValue::copyTo(SignalValue& value) const
{
    if (value.getComponents().size() != m_dimensionality)
        return false;
    value.setComponents(components());
    return true;
}

bool StoredSignalValue::set(const SignalValue& value)
{
    if (value.getComponents().size() != m_dimensionality)
        return false;
    std::copy(value.getComponents().begin(), value.getComponents().end(), components());
    return true;
}

} // namespace orv
