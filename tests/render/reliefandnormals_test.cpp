// The pictures made of heights: the relief's hill shading and the normal map.

#include "render/heightscale.h"
#include "render/normalmap.h"
#include "render/shadedrelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace orv::render {
namespace {

/// `columns` x `rows` heights of `height(x, y)`, x to the east and y to the
/// north in samples, rows from the top.
template <typename Function>
Heightfield makeField(std::uint32_t columns, std::uint32_t rows, Function height)
{
    Heightfield heights(columns, rows);
    for (std::uint32_t row = 0; row < rows; ++row)
        for (std::uint32_t column = 0; column < columns; ++column)
            heights.getRow(row)[column] = static_cast<float>(height(double(column), double(rows - 1 - row)));
    return heights;
}

std::vector<std::uint8_t> pictureOf(const Heightfield& heights, const ReliefShading& shading)
{
    const ShadedRelief relief(heights, HeightScale(HeightStatistics::of(heights)), shading);
    std::vector<std::uint8_t> rgb(std::size_t(heights.getColumns()) * heights.getRows() * 3);
    for (std::uint32_t row = 0; row < heights.getRows(); ++row)
        relief.getRow(row, rgb.data() + std::size_t(row) * heights.getColumns() * 3);
    return rgb;
}

double hills(double x, double y)
{
    return std::sin(x * 0.7) * std::cos(y * 0.45) + 0.3 * std::sin(x * 1.9 + y);
}

// The default shading shows the same shape whatever the heights' units and
// the extent: heights a thousand times higher over a region a thousand times
// wider make the same picture, as does the same tilted by a plane.
TEST(ShadedReliefTest, TheDefaultShowsTheShapeWhateverTheScale)
{
    const Heightfield plain = makeField(24, 16, hills);
    const std::vector<std::uint8_t> picture = pictureOf(plain, {1.0, 1.0, nullopt});
    const Heightfield large = makeField(24, 16, [](double x, double y) { return 1000.0 * hills(x, y); });
    EXPECT_EQ(pictureOf(large, {1000.0, 1000.0, nullopt}), picture);
    // A given factor, by contrast, counts the heights as they are: higher
    // over the same extent, steeper.
    EXPECT_NE(pictureOf(large, {1.0, 1.0, 1.0}), pictureOf(plain, {1.0, 1.0, 1.0}));
    EXPECT_EQ(pictureOf(large, {1000.0, 1000.0, 1.0}), pictureOf(plain, {1.0, 1.0, 1.0}));
    // Ground tilted as a whole keeps its bumps: the shading changes far less
    // than with the tilt drawn as it is.
    const Heightfield tilted = makeField(24, 16, [](double x, double y) { return hills(x, y) + 4.0 * y; });
    const ShadedRelief relief(tilted, HeightScale(HeightStatistics::of(tilted)), {1.0, 1.0, nullopt});
    EXPECT_NEAR(relief.getShading().tiltY, 4.0, 0.5);
    EXPECT_GT(*relief.getShading().exaggeration, 0.0);
}

// Ground as flat as most of the field is drawn flat: the step of a plateau
// shades its edge, not its top.
TEST(ShadedReliefTest, TheDefaultKeepsFlatGroundFlat)
{
    const Heightfield plateau = makeField(10, 10, [](double, double y) { return y < 5 ? 1.0 : 3.0; });
    const ShadedRelief relief(plateau, HeightScale(HeightStatistics::of(plateau)), {1.0, 1.0, nullopt});
    EXPECT_EQ(relief.getShading().tiltX, 0.0);
    EXPECT_EQ(relief.getShading().tiltY, 0.0);
}

// The normal map of a plane rising to the east by `slope` per unit, sampled
// every `spacing` units: every normal is (-slope, 0, 1), normalised, mapped
// from -1..1 onto 0..255; rising to the north, the green channel moves.
TEST(NormalMapTest, APlanesNormalsAreItsSlope)
{
    const std::uint8_t half = 128;
    struct Case {
        double slopeX;
        double slopeY;
        double spacing;
        double exaggeration;
    };
    for (const Case& test : {Case{1.0, 0.0, 0.5, 1.0}, Case{0.0, 2.0, 2.0, 1.0}, Case{0.5, -0.25, 1.0, 2.0}}) {
        const Heightfield plane = makeField(5, 4, [&](double x, double y) {
            return test.spacing * (test.slopeX * x + test.slopeY * y);
        });
        const NormalMap normals(plane, test.spacing, test.spacing, test.exaggeration);
        const double x = -test.slopeX * test.exaggeration;
        const double y = -test.slopeY * test.exaggeration;
        const double length = std::sqrt(x * x + y * y + 1.0);
        const auto toByte = [](double component) { return std::lround((component + 1.0) * 127.5); };
        std::vector<std::uint8_t> rgb(5 * 3);
        for (std::uint32_t row = 0; row < 4; ++row) {
            normals.getRow(row, rgb.data());
            for (std::uint32_t column = 0; column < 5; ++column) {
                EXPECT_NEAR(rgb[3 * column], toByte(x / length), 1) << column << " " << row;
                EXPECT_NEAR(rgb[3 * column + 1], toByte(y / length), 1) << column << " " << row;
                EXPECT_NEAR(rgb[3 * column + 2], toByte(1.0 / length), 1) << column << " " << row;
            }
        }
    }
    // Flat ground faces straight up.
    const Heightfield level = makeField(3, 3, [](double, double) { return 7.0; });
    const NormalMap flat(level, 1.0, 1.0, 1.0);
    std::vector<std::uint8_t> rgb(9);
    flat.getRow(1, rgb.data());
    EXPECT_EQ(rgb[3], half);
    EXPECT_EQ(rgb[4], half);
    EXPECT_EQ(rgb[5], 255);
}

} // namespace
} // namespace orv::render
