#include "render/heightfield.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace orv::render {

namespace {

void checkIndex(std::uint32_t index, std::uint32_t size, const char* what)
{
    if (index >= size)
        throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " of a heightfield of " +
                                std::to_string(size));
}

} // namespace

Heightfield::Heightfield(std::uint32_t columns, std::uint32_t rows)
    : m_columns(columns)
    , m_rows(rows)
    , m_values(std::size_t(columns) * rows, 0.0f)
{
}

float Heightfield::getHeight(std::uint32_t column, std::uint32_t rowFromTop) const
{
    checkIndex(column, m_columns, "Column");
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values[std::size_t(rowFromTop) * m_columns + column];
}

const float* Heightfield::getRow(std::uint32_t rowFromTop) const
{
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values.data() + std::size_t(rowFromTop) * m_columns;
}

float* Heightfield::getRow(std::uint32_t rowFromTop)
{
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values.data() + std::size_t(rowFromTop) * m_columns;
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
