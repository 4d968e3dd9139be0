#include "render/heightfield.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace orv::render {

Heightfield::Heightfield(std::uint32_t size)
    : m_size(size)
    , m_values(std::size_t(size) * size, 0.0f)
{
}

float Heightfield::getHeight(std::uint32_t column, std::uint32_t rowFromTop) const
{
    assert(column < m_size && rowFromTop < m_size);
    return m_values[std::size_t(rowFromTop) * m_size + column];
}

const float* Heightfield::getRow(std::uint32_t rowFromTop) const
{
    assert(rowFromTop < m_size);
    return m_values.data() + std::size_t(rowFromTop) * m_size;
}

float* Heightfield::getRow(std::uint32_t rowFromTop)
{
    assert(rowFromTop < m_size);
    return m_values.data() + std::size_t(rowFromTop) * m_size;
}

HeightStatistics HeightStatistics::of(const Heightfield& heights)
{
    HeightStatistics statistics;
    float low = INFINITY;
    float high = -INFINITY;
    double sum = 0.0;
    for (float value : heights.getValues()) {
        if (std::isnan(value)) {
            ++statistics.nanCount;
        } else if (std::isinf(value)) {
            ++statistics.infiniteCount;
        } else {
            ++statistics.finiteCount;
            low = std::min(low, value);
            high = std::max(high, value);
            sum += value;
        }
    }
    if (statistics.finiteCount > 0) {
        statistics.min = low;
        statistics.max = high;
        statistics.mean = sum / static_cast<double>(statistics.finiteCount);
    }
    return statistics;
}

} // namespace orv::render
