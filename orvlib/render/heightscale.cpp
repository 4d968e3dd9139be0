/*
 * Maps heights to 0 to 1 and on to 8- and 16-bit values, and counts the finite heights outside the
 * range. getUnit settles the special cases; getByte and getWord only multiply and round.
 */
#include "render/heightscale.h"

#include "cpu/blockscheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orv::render {

// Subtracts in double, since two large floats of opposite sign could overflow to infinity.
HeightScale::HeightScale(const HeightStatistics& statistics)
    : m_min(statistics.min)
    , m_range(static_cast<double>(statistics.max) - statistics.min)
{
}

HeightScale::HeightScale(const HeightRange& range)
    : m_min(range.low)
    , m_range(range.high - range.low)
    , m_fixed(true)
{
}

double HeightScale::getUnit(float height) const
{
    if (std::isnan(height)) {
        return 0.0;
    }
    if (std::isinf(height)) {
        return height > 0 ? 1.0 : 0.0;
    }
    // Flat heights have range 0 and would divide by zero; the negated test catches a NaN range
    // too.
    if (!(m_range > 0.0)) {
        return 0.0;
    }
    // With low -1 and range 3.5, 0.75 gives 0.5, stored as 128 or 32768.
    return std::clamp((height - m_min) / m_range, 0.0, 1.0);
}

std::uint8_t HeightScale::getByte(float height) const
{
    return static_cast<std::uint8_t>(std::lround(getUnit(height) * 255.0));
}

std::uint16_t HeightScale::getWord(float height) const
{
    return static_cast<std::uint16_t>(std::lround(getUnit(height) * 65535.0));
}

std::uint64_t HeightScale::countClamped(const Heightfield& heights, unsigned threads) const
{
    const double low = getLow();
    const double high = getHigh();
    std::atomic<std::uint64_t> clamped{0};
    cpu::forEachRange(heights.getRows(), threads, [&](std::size_t first, std::size_t last) {
        std::uint64_t count = 0;
        for (std::size_t row = first; row < last; ++row) {
            const float* values = heights.getRow(static_cast<std::uint32_t>(row));
            for (std::uint32_t column = 0; column < heights.getColumns(); ++column) {
                // NaN and infinities have places of their own.
                const double value = values[column];
                count += std::isfinite(value) && (value < low || value > high);
            }
        }
        // Each band adds its count once, sparing the threads contention per height.
        clamped += count;
    });
    return clamped;
}

} // namespace orv::render
