#include "model/storedsignalvalue.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace orv {

StoredSignalValue::StoredSignalValue(const SignalValue& value)
    : m_dimensionality(value.getSignalType().getDimensionality())
{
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

void StoredSignalValue::copyTo(SignalValue& value) const
{
    assert(value.getComponents().size() == m_dimensionality);
    value.setComponents(components());
}

void StoredSignalValue::set(const SignalValue& value)
{
    assert(value.getComponents().size() == m_dimensionality);
    std::copy(value.getComponents().begin(), value.getComponents().end(), components());
}

} // namespace orv
