/*
 * Draws a heightfield as rows of RGB pixels, a colour for the height times a brightness for the
 * slope. Without a given exaggeration, the constructor samples the gradients and derives
 * exaggeration and tilt from them; getRow then only reads that state. For several tiles, samples
 * can be joined with add and completed once, and the result passed to each picture, which then
 * measures nothing itself.
 */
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

// Blends the two stops around `unit`: 0.4 lies between 0.30 and 0.55, so t is 0.4 and red is 96 +
// 0.4 * 100 = 136. The search starts at the second stop, so there is a lower one to blend from,
// and the clamp holds values beyond the ramp at its end colours.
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

/// The height above the scale's low end, within its range: NaN at the low end.
double getReliefOf(const Heightfield& heights, const HeightScale& scale, std::uint32_t column,
                   std::uint32_t rowFromTop)
{
    return scale.getUnit(heights.getHeight(column, rowFromTop)) * scale.getRange();
}

std::uint8_t toByte(double value)
{
    // The clamp is needed because brightness can exceed 1: snow's 250 on a slope facing the light
    // comes to about 323.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

// A shading with an exaggeration is taken whole, its tilt included. The heights are held by
// reference and must outlive this object.
ShadedRelief::ShadedRelief(const Heightfield& heights, const HeightScale& scale, const ReliefShading& shading)
    : m_heights(heights)
    , m_scale(scale)
    , m_shading(shading.exaggeration ? shading : measureSlopes(heights, scale, shading).completeDefault(shading))
{
}

double ShadedRelief::getRelief(std::uint32_t column, std::uint32_t rowFromTop) const
{
    return getReliefOf(m_heights, m_scale, column, rowFromTop);
}

// Both vectors grow together: an index names one sample's x and y gradient in each.
void SlopeSample::add(const SlopeSample& other)
{
    gradientsX.insert(gradientsX.end(), other.gradientsX.begin(), other.gradientsX.end());
    gradientsY.insert(gradientsY.end(), other.gradientsY.begin(), other.gradientsY.end());
}

namespace {

// Takes a copy because nth_element reorders the values, which would break the pairing of x and y.
// The values must not be empty; of an even count it returns the upper middle one, 3 for 1, 2, 3,
// 4.
double findMedian(std::vector<float> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

ReliefShading SlopeSample::completeDefault(ReliefShading shading) const
{
    // Set first, so that the early returns below leave a usable factor and the caller's tilt.
    shading.exaggeration = 1.0;
    if (gradientsX.empty())
        return shading;
    const double tiltX = findMedian(gradientsX);
    const double tiltY = findMedian(gradientsY);
    double squares = 0.0;
    for (std::size_t index = 0; index < gradientsX.size(); ++index) {
        const double x = gradientsX[index] - tiltX;
        const double y = gradientsY[index] - tiltY;
        squares += x * x + y * y;
    }
    const double spread = std::sqrt(squares / static_cast<double>(gradientsX.size()));
    // An even plane has a spread of 0, which would make the factor infinite; the negated test
    // catches NaN too.
    if (!(spread > 0.0) || !std::isfinite(spread))
        return shading;
    // A slope that differs from the tilt by exactly the spread is drawn as 1, which is 45 degrees.
    shading.exaggeration = 1.0 / spread;
    shading.tiltX = tiltX;
    shading.tiltY = tiltY;
    return shading;
}

SlopeSample ShadedRelief::measureSlopes(const Heightfield& heights, const HeightScale& scale,
                                        const ReliefShading& shading, double samples)
{
    SlopeSample sample;
    // Central differences need a neighbour on each side, and the unsigned subtractions below would
    // wrap for a side under 2.
    if (heights.getColumns() < 3 || heights.getRows() < 3)
        return sample;
    // Every stride-th row and column: enough for a median and a spread.
    const std::uint64_t inner = std::uint64_t(heights.getColumns() - 2) * (heights.getRows() - 2);
    const double spread = std::sqrt(static_cast<double>(inner) / std::max(1.0, samples));
    // For 2050 x 2050 heights and 1048576 samples the ratio is 4 and the stride 2, giving 1024 x
    // 1024 gradients. A stride of 0 would never end the loops, hence the lower bound of 1.
    const auto stride = static_cast<std::uint32_t>(std::max(1.0, spread));
    for (std::uint32_t row = 1; row + 1 < heights.getRows(); row += stride) {
        for (std::uint32_t column = 1; column + 1 < heights.getColumns(); column += stride) {
            const double slopeX = (getReliefOf(heights, scale, column + 1, row) -
                                   getReliefOf(heights, scale, column - 1, row)) / (2 * shading.spacingX);
            // Rows count from the top while y points up, so the row above comes first; getRow must
            // keep the same sign for the tilt to match.
            const double slopeY = (getReliefOf(heights, scale, column, row - 1) -
                                   getReliefOf(heights, scale, column, row + 1)) / (2 * shading.spacingY);
            sample.gradientsX.push_back(static_cast<float>(slopeX));
            sample.gradientsY.push_back(static_cast<float>(slopeY));
        }
    }
    return sample;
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
    const double exaggeration = m_shading.exaggeration.value_or(1.0);
    for (std::uint32_t column = 0; column <= last; ++column) {
        const std::uint32_t left = column == 0 ? 0 : column - 1;
        const std::uint32_t right = std::min(column + 1, last);
        // Differences over one or two samples: one at the picture's border.
        const double gradientX = (getRelief(right, rowFromTop) - getRelief(left, rowFromTop)) /
                                 (m_shading.spacingX * std::max(1u, right - left));
        // In a field of one row, above and below are the same, and the divisor of 1 gives a
        // gradient of 0 instead of 0 / 0.
        const double gradientY = (getRelief(column, above) - getRelief(column, below)) /
                                 (m_shading.spacingY * std::max(1u, below - above));
        const double slopeX = exaggeration * (gradientX - m_shading.tiltX);
        const double slopeY = exaggeration * (gradientY - m_shading.tiltY);
        const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0);
        // The dot product of the surface normal (-slopeX, -slopeY, 1), scaled to length 1, with
        // the light, itself of length 1; faces turned away go negative and are held at 0.
        const double lit = std::max(0.0, (-slopeX * lightX - slopeY * lightY + lightZ) / length);
        // Dividing by lightZ gives flat ground a brightness of 1, its plain ramp colour; a face
        // straight to the light gets about 1.29.
        const double brightness = kAmbient + (1.0 - kAmbient) * lit / lightZ;
        const RampStop colour = getRampColour(m_scale.getUnit(m_heights.getHeight(column, rowFromTop)));
        rgb[3 * column] = toByte(colour.red * brightness);
        rgb[3 * column + 1] = toByte(colour.green * brightness);
        rgb[3 * column + 2] = toByte(colour.blue * brightness);
    }
}

} // namespace orv::render
