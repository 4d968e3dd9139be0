#include "render/normalmap.h"

#include <algorithm>
#include <cmath>

namespace orv::render {

namespace {

double differenceOf(float to, float from)
{
    const double difference = static_cast<double>(to) - from;
    return std::isfinite(difference) ? difference : 0.0;
}

std::uint8_t toByte(double component)
{
    return static_cast<std::uint8_t>(std::lround((std::clamp(component, -1.0, 1.0) + 1.0) * 127.5));
}

} // namespace

NormalMap::NormalMap(const Heightfield& heights, double spacingX, double spacingY, double exaggeration)
    : m_heights(heights)
    , m_factorX(exaggeration / spacingX)
    , m_factorY(exaggeration / spacingY)
{
}

void NormalMap::getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const
{
    const std::uint32_t last = m_heights.getColumns() - 1;
    const std::uint32_t above = rowFromTop == 0 ? 0 : rowFromTop - 1;
    const std::uint32_t below = std::min(rowFromTop + 1, m_heights.getRows() - 1);
    const float* row = m_heights.getRow(rowFromTop);
    const float* rowAbove = m_heights.getRow(above);
    const float* rowBelow = m_heights.getRow(below);
    for (std::uint32_t column = 0; column <= last; ++column) {
        const std::uint32_t left = column == 0 ? 0 : column - 1;
        const std::uint32_t right = std::min(column + 1, last);
        // Rising to the east and to the north; over one sample at the border.
        const double slopeX = m_factorX * differenceOf(row[right], row[left]) / std::max(1u, right - left);
        const double slopeY =
            m_factorY * differenceOf(rowAbove[column], rowBelow[column]) / std::max(1u, below - above);
        const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0);
        rgb[3 * column] = toByte(-slopeX / length);
        rgb[3 * column + 1] = toByte(-slopeY / length);
        rgb[3 * column + 2] = toByte(1.0 / length);
    }
}

} // namespace orv::render
