/*
 * Checks the figures HeightStatistics takes from a Heightfield and the way HeightScale uses them
 * to map heights to bytes and 16-bit words. Small fields with known values pin down the handling
 * of NaN, infinity and an empty range, and a larger one compares thread counts.
 */
#include "render/heightfield.h"
#include "render/heightscale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv::render {
namespace {

// Makes a square field, so the number of values must be a square: 9 give 3 x 3. The copy starts at
// row 0 and runs on through the following rows, filling the field exactly.
Heightfield makeField(std::initializer_list<float> values)
{
    const auto size = static_cast<std::uint32_t>(std::lround(std::sqrt(values.size())));
    Heightfield heights(size);
    std::copy(values.begin(), values.end(), heights.getRow(0));
    return heights;
}

TEST(HeightStatisticsTest, RangeAndMeanCoverFiniteValuesAndTheRestIsCounted)
{
    const HeightStatistics statistics = HeightStatistics::of(makeField({-1.0f, NAN, 3.0f, INFINITY, -INFINITY, 4.0f,
                                                                        NAN, 0.0f, 2.0f}));
    EXPECT_EQ(statistics.min, -1.0f);
    EXPECT_EQ(statistics.max, 4.0f);
    // The mean divides by the finite values alone: (-1 + 3 + 4 + 0 + 2) / 5 = 1.6.
    EXPECT_DOUBLE_EQ(statistics.mean, 1.6);
    EXPECT_EQ(statistics.finiteCount, 5u);
    EXPECT_EQ(statistics.nanCount, 2u);
    EXPECT_EQ(statistics.infiniteCount, 2u);

    // With nothing finite the range and mean are 0, not leftover infinities or NaN.
    const HeightStatistics none = HeightStatistics::of(makeField({NAN, INFINITY, NAN, NAN}));
    EXPECT_EQ(none.finiteCount, 0u);
    EXPECT_EQ(none.min, 0.0f);
    EXPECT_EQ(none.max, 0.0f);
    EXPECT_EQ(none.mean, 0.0);
}

// Row by row on several threads: the same figures, the mean's bits too.
TEST(HeightStatisticsTest, AnyNumberOfThreadsCountsTheSame)
{
    Heightfield heights(301, 97);
    for (std::uint32_t row = 0; row < heights.getRows(); ++row) {
        for (std::uint32_t column = 0; column < heights.getColumns(); ++column)
            heights.getRow(row)[column] = column % 53 == 7 ? NAN : std::sin(0.37f * column + 1.3f * row) * 1e3f;
    }
    const HeightStatistics one = HeightStatistics::of(heights, 1);
    for (const unsigned threads : {2u, 5u, 0u}) {
        const HeightStatistics many = HeightStatistics::of(heights, threads);
        EXPECT_EQ(many.min, one.min);
        EXPECT_EQ(many.max, one.max);
        // Floating-point sums depend on the order of addition, so exact equality requires a
        // grouping that does not change with the thread count.
        EXPECT_EQ(many.mean, one.mean);
        EXPECT_EQ(many.finiteCount, one.finiteCount);
        EXPECT_EQ(many.nanCount, one.nanCount);
    }
    // Columns 7, 60, 113, 166, 219 and 272 are NaN in each of the 97 rows.
    EXPECT_EQ(one.nanCount, 6u * 97u);
}

TEST(HeightScaleTest, MapsTheFiniteRangeOntoTheWholeScale)
{
    const HeightScale scale(HeightStatistics::of(makeField({-2.0f, 0.0f, 1.0f, 2.0f})));
    EXPECT_EQ(scale.getWord(-2.0f), 0);
    EXPECT_EQ(scale.getWord(2.0f), 65535);
    // Zero is halfway from -2 to 2, and 0.5 * 65535 = 32767.5 rounds up. Likewise 1 is at 0.75,
    // and 0.75 * 255 = 191.25 gives 191.
    EXPECT_EQ(scale.getWord(0.0f), 32768);
    EXPECT_EQ(scale.getByte(1.0f), 191);
    EXPECT_EQ(scale.getWord(NAN), 0);
    EXPECT_EQ(scale.getWord(-INFINITY), 0);
    EXPECT_EQ(scale.getWord(INFINITY), 65535);
    // Values of another field stay on the scale.
    EXPECT_EQ(scale.getWord(1e30f), 65535);
    EXPECT_EQ(scale.getByte(-1e30f), 0);
}

TEST(HeightScaleTest, AFieldWithoutRangeMapsToZero)
{
    // The minimum equals the maximum in all three, the NaN field having 0 for both. Even 7, which
    // lies above -3.5, then maps to 0 and not to the top of the scale.
    for (const Heightfield& field : {makeField({7.0f, 7.0f, 7.0f, 7.0f}), makeField({NAN}), makeField({-3.5f})}) {
        const HeightScale scale(HeightStatistics::of(field));
        EXPECT_EQ(scale.getUnit(field.getValues()[0]), 0.0);
        EXPECT_EQ(scale.getWord(7.0f), 0);
    }
}

} // namespace
} // namespace orv::render
