#include "render/heightscale.h"

#include <algorithm>
#include <cmath>

namespace orv::render {

HeightScale::HeightScale(const HeightStatistics& statistics)
    : m_min(statistics.min)
    , m_range(static_cast<double>(statistics.max) - statistics.min)
{
}

HeightScale::HeightScale(double low, double high)
    : m_min(low)
    , m_range(high - low)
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
    if (!(m_range > 0.0)) {
        return 0.0;
    }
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

} // namespace orv::render
