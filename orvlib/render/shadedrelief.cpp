#include "render/shadedrelief.h"

#include <algorithm>
#include <cmath>

namespace orv::render {

namespace {

/// Brightness of a face turned away from the light.
constexpr double kAmbient = 0.3;

struct RampStop {
    double unit;
    double red;
    double green;
    double blue;
};

// Low to high: lowland green, dry grass, earth, rock, snow.
constexpr RampStop kRamp[] = {
    {0.00, 34, 85, 51},
    {0.30, 96, 145, 72},
    {0.55, 196, 180, 118},
    {0.75, 139, 104, 72},
    {0.90, 160, 156, 150},
    {1.00, 250, 250, 250},
};

RampStop getRampColour(double unit)
{
    const RampStop* upper = kRamp + 1;
    while (upper + 1 != std::end(kRamp) && upper->unit < unit) {
        ++upper;
    }
    const RampStop& lower = upper[-1];
    const double t = std::clamp((unit - lower.unit) / (upper->unit - lower.unit), 0.0, 1.0);
    return {unit, lower.red + t * (upper->red - lower.red), lower.green + t * (upper->green - lower.green),
            lower.blue + t * (upper->blue - lower.blue)};
}

std::uint8_t toByte(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

ShadedRelief::ShadedRelief(const Heightfield& heights, const HeightScale& scale, const ReliefShading& shading)
    : m_heights(heights)
    , m_scale(scale)
    , m_shading(shading)
    , m_exaggeration(shading.exaggeration ? *shading.exaggeration : findDefaultExaggeration())
{
}

double ShadedRelief::getRelief(std::uint32_t column, std::uint32_t rowFromTop) const
{
    return m_scale.getUnit(m_heights.getHeight(column, rowFromTop)) * m_scale.getRange();
}

double ShadedRelief::findDefaultExaggeration() const
{
    // The mean length of the gradient over the inner samples, in heights per
    // unit of the extent.
    const std::uint32_t columns = m_heights.getColumns();
    const std::uint32_t rows = m_heights.getRows();
    double sum = 0.0;
    std::uint64_t count = 0;
    for (std::uint32_t row = 1; row + 1 < rows; ++row) {
        for (std::uint32_t column = 1; column + 1 < columns; ++column) {
            const double slopeX = (getRelief(column + 1, row) - getRelief(column - 1, row)) / (2 * m_shading.spacingX);
            const double slopeY = (getRelief(column, row - 1) - getRelief(column, row + 1)) / (2 * m_shading.spacingY);
            sum += std::sqrt(slopeX * slopeX + slopeY * slopeY);
            ++count;
        }
    }
    const double meanSlope = count == 0 ? 0.0 : sum / static_cast<double>(count);
    return meanSlope > 0.0 && std::isfinite(meanSlope) ? 1.0 / meanSlope : 1.0;
}

void ShadedRelief::getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const
{
    const std::uint32_t last = m_heights.getColumns() - 1;
    const std::uint32_t above = rowFromTop == 0 ? 0 : rowFromTop - 1;
    const std::uint32_t below = std::min(rowFromTop + 1, m_heights.getRows() - 1);
    // Light from the upper left (west and north, y up), 45 degrees high.
    const double lightX = -0.5;
    const double lightY = 0.5;
    const double lightZ = std::sqrt(0.5);
    const double factorX = m_exaggeration / m_shading.spacingX;
    const double factorY = m_exaggeration / m_shading.spacingY;
    for (std::uint32_t column = 0; column <= last; ++column) {
        const std::uint32_t left = column == 0 ? 0 : column - 1;
        const std::uint32_t right = std::min(column + 1, last);
        // Differences over one or two samples: one at the picture's border.
        const double slopeX =
            factorX * (getRelief(right, rowFromTop) - getRelief(left, rowFromTop)) / std::max(1u, right - left);
        const double slopeY =
            factorY * (getRelief(column, above) - getRelief(column, below)) / std::max(1u, below - above);
        const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0);
        const double lit = std::max(0.0, (-slopeX * lightX - slopeY * lightY + lightZ) / length);
        const double brightness = kAmbient + (1.0 - kAmbient) * lit / lightZ;
        const RampStop colour = getRampColour(m_scale.getUnit(m_heights.getHeight(column, rowFromTop)));
        rgb[3 * column] = toByte(colour.red * brightness);
        rgb[3 * column + 1] = toByte(colour.green * brightness);
        rgb[3 * column + 2] = toByte(colour.blue * brightness);
    }
}

} // namespace orv::render
