/*
 * Turns the slope of the ground at each height into an RGB normal, one row per call. getRow takes
 * the slopes from differences of neighbouring heights, or hands over to getGradientRow when the
 * map was built on a gradient; both end in writeNormal. The heights are held by reference, so they
 * must outlive the map just as the gradient must.
 */
#include "render/normalmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace orv::render {

namespace {

// Subtracted as doubles, two finite floats cannot overflow, so a result that is not finite means
// NaN or infinity in the input; it becomes 0, flat ground.
double differenceOf(float to, float from)
{
    const double difference = static_cast<double>(to) - from;
    return std::isfinite(difference) ? difference : 0.0;
}

std::uint8_t toByte(double component)
{
    // -1 gives 0, 1 gives 255, and 0 gives 127.5, which lround takes up to 128: flat ground is
    // 128, 128, 255.
    return static_cast<std::uint8_t>(std::lround((std::clamp(component, -1.0, 1.0) + 1.0) * 127.5));
}

/// The normal of ground rising by `slopeX` to the east and `slopeY` to the
/// north, as 3 bytes.
void writeNormal(double slopeX, double slopeY, std::uint8_t* rgb)
{
    const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0);
    rgb[0] = toByte(-slopeX / length);
    rgb[1] = toByte(-slopeY / length);
    rgb[2] = toByte(1.0 / length);
}

double finiteOrFlat(double slope) { return std::isfinite(slope) ? slope : 0.0; }

} // namespace

NormalMap::NormalMap(const Heightfield& heights, double spacingX, double spacingY, double exaggeration)
    : m_heights(heights)
    , m_factorX(exaggeration / spacingX)
    , m_factorY(exaggeration / spacingY)
{
}

NormalMap::NormalMap(const Heightfield& heights, const float* gradients, double exaggeration)
    : m_heights(heights)
    , m_gradients(gradients)
    , m_factorX(exaggeration)
    , m_factorY(exaggeration)
{
}

void NormalMap::getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const
{
    if (m_gradients != nullptr) {
        getGradientRow(rowFromTop, rgb);
        return;
    }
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
        // Row 0 is the north edge, so rising to the north is above minus below. Inside, the two
        // rows lie 2 apart, at the border 1; with a single row they are 0 apart, which max raises
        // to 1 to avoid 0 / 0.
        const double slopeY =
            m_factorY * differenceOf(rowAbove[column], rowBelow[column]) / std::max(1u, below - above);
        writeNormal(slopeX, slopeY, rgb + 3 * column);
    }
}

void NormalMap::getGradientRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const
{
    const std::size_t columns = m_heights.getColumns();
    const float* gradient = m_gradients + 2 * columns * rowFromTop;
    for (std::size_t column = 0; column < columns; ++column) {
        // The products, not the gradient alone: a large gradient exaggerated
        // may overflow.
        writeNormal(finiteOrFlat(m_factorX * gradient[2 * column]), finiteOrFlat(m_factorY * gradient[2 * column + 1]),
                    rgb + 3 * column);
    }
}

} // namespace orv::render
