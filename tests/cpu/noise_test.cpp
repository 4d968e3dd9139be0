/*
 * Checks the GLSL-style float helpers and the noise functions, mostly for exact equality and not
 * within a tolerance. snoise is compared with referenceSnoise, a separate computation of the same
 * value, and then serves as the building block for the expected results of the fractal functions.
 * Those later tests therefore prove loops, weights and scaling but would not notice a wrong
 * snoise. Their expected sums repeat the order of the float operations, since another order could
 * round differently.
 */
#include "cpu/glslmath.h"
#include "cpu/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using namespace orv::cpu;

// Lets floats be compared by representation, because == takes 0.0f and -0.0f as equal. memcpy
// reads the bits without breaking the aliasing rules.
std::uint32_t bits(float value)
{
    std::uint32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

TEST(GlslMath, FloorIsExactEverywhere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // From 8388608 = 2^23 on, a float has no fraction bits, so 8388607.5f is the last value with a
    // half to round down. 3e9f lies beyond the int range, where a floor made by a cast to int
    // would go wrong.
    for (const float x : {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.999999f, -2.999999f, 8388607.5f, -8388607.5f,
                          8388608.0f, -8388609.0f, 3e9f, -3e9f, 1e-30f, -1e-30f, inf, -inf})
        EXPECT_EQ(bits(glsl::floor(x)), bits(std::floor(x))) << x;
    // Kept out of the list above because the bits of a NaN may differ between two implementations.
    EXPECT_TRUE(std::isnan(glsl::floor(nan)));
}

TEST(GlslMath, MinAndMaxReturnTheOtherOperandOfANan)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(glsl::min(nan, 2.0f), 2.0f);
    EXPECT_EQ(glsl::min(2.0f, nan), 2.0f);
    EXPECT_EQ(glsl::max(nan, 2.0f), 2.0f);
    EXPECT_EQ(glsl::max(2.0f, nan), 2.0f);
    // Fixes the nesting as min(max(x, low), high): max(nan, 0) gives 0 and min(0, 1) keeps it. The
    // other nesting would give min(nan, 1) = 1 and then max(1, 0) = 1.
    EXPECT_EQ(glsl::clamp(nan, 0.0f, 1.0f), 0.0f);
}

TEST(GlslMath, PowFollowsExp2OfLog2)
{
    EXPECT_EQ(glsl::pow(2.0f, 10.0f), 1024.0f);
    EXPECT_EQ(glsl::pow(4.0f, -0.5f), 0.5f);
    // log2 of a negative number is NaN and stays so, where std::pow would give 4. In the next line
    // log2(0) is -inf, times -1 is +inf, and exp2 keeps that.
    EXPECT_TRUE(std::isnan(glsl::pow(-2.0f, 2.0f)));
    EXPECT_EQ(glsl::pow(0.0f, -1.0f), std::numeric_limits<float>::infinity());
}

// A second transcription of the simplex noise: the hashes in float as the
// shader computes them (they are integers below 2^24 for these points, and
// the rounding of x / 289 decides them), the geometry in double. Both must
// agree to float rounding.
double referenceSnoise(double vx, double vy, float seed)
{
    // Multiplies by the rounded reciprocal instead of dividing, since the two can floor
    // differently near multiples of 289.
    const auto mod289 = [](float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; };
    const auto permute = [&](float x) { return mod289(((x * 34.0f) + 1.0f) * x); };
    const double skew = (std::sqrt(3.0) - 1.0) / 2.0;
    const double unskew = (3.0 - std::sqrt(3.0)) / 6.0;
    const double ix = std::floor(vx + (vx + vy) * skew);
    const double iy = std::floor(vy + (vx + vy) * skew);
    // Picks the middle corner of the triangle that holds the point: (1, 0) if the unskewed x
    // offset is larger, else (0, 1). A tie goes to (0, 1).
    const double corner[3][2] = {{0, 0}, {vx - ix + (ix + iy) * unskew > vy - iy + (ix + iy) * unskew ? 1.0 : 0.0, 0},
                                 {1, 1}};
    const double offsets[3][2] = {{0, 0}, {corner[1][0], 1.0 - corner[1][0]}, {1, 1}};
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double cx = ix + offsets[k][0];
        const double cy = iy + offsets[k][1];
        const double dx = vx - cx + (cx + cy) * unskew;
        const double dy = vy - cy + (cx + cy) * unskew;
        // The corner offset is added after the reduction, so permute's argument reaches about 288
        // + 289 = 577 here. (577 * 34 + 1) * 577 = 11320163 is still below 2^24 and thus exact in
        // float.
        const float hx = mod289(static_cast<float>(ix)) + static_cast<float>(offsets[k][0]);
        const float hy = mod289(static_cast<float>(iy)) + static_cast<float>(offsets[k][1]);
        const float hash = permute(permute(permute(hy) + hx) + seed);
        // Turns the hash into one of 41 gradients. For hash 10, x = 2 * 0.2439 - 1 = -0.5122, h =
        // 0.0122 and a0 = -0.5122 + 1 = 0.4878.
        const double x = 2.0 * (hash / 41.0 - std::floor(hash / 41.0)) - 1.0;
        const double h = std::fabs(x) - 0.5;
        const double a0 = x - std::floor(x + 0.5);
        double m = std::max(0.5 - (dx * dx + dy * dy), 0.0);
        // The linear term stands in for 1 / sqrt of the gradient's squared length; at 0.7 it gives
        // 1.195, as the root does.
        m = m * m * m * m * (1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h));
        sum += m * (a0 * dx + h * dy);
    }
    return 130.0 * sum;
}

TEST(Snoise, AgreesWithASecondTranscriptionToFloatRounding)
{
    double worst = 0.0;
    for (int i = -40; i <= 40; ++i) {
        for (int j = -40; j <= 40; ++j) {
            const float x = static_cast<float>(i) * 0.173f;
            const float y = static_cast<float>(j) * 0.119f;
            for (const float seed : {0.0f, 3.0f, 41.0f}) {
                const double difference = std::fabs(snoise(x, y, seed) - referenceSnoise(x, y, seed));
                worst = std::max(worst, difference);
            }
        }
    }
    // The constants rounded to float and the float fraction of p / 41 leave
    // some millionths; a wrong term would leave tenths.
    EXPECT_LT(worst, 1e-5);
}

// In referenceSnoise's terms the other two corners lie at squared distance 2/3 from the origin, so
// 0.5 - 2/3 is clamped to 0.
TEST(Snoise, IsZeroAtTheOriginForEverySeed)
{
    // The one corner at distance 0 has no gradient term; the other two lie
    // beyond the falloff radius.
    for (const float seed : {0.0f, 1.0f, -7.5f, 288.0f})
        EXPECT_EQ(snoise(0.0f, 0.0f, seed), 0.0f) << seed;
}

TEST(Snoise, StaysWithinItsRangeAndDependsOnTheSeed)
{
    int differ = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i) * 0.0371f - 30.0f;
        const float y = static_cast<float>(i % 37) * 0.29f;
        const float value = snoise(x, y, 0.0f);
        EXPECT_LE(std::fabs(value), 1.0f);
        differ += value != snoise(x, y, 1.0f);
    }
    // Up to 99 of the 2000 points may give equal values for both seeds.
    EXPECT_GT(differ, 1900);
}

struct Point {
    float x;
    float y;
};
const Point kPoints[] = {{0.3f, 0.7f}, {-2.2f, 5.1f}, {13.75f, -0.4f}, {101.1f, 77.7f}};

TEST(Fbm2d, CountsOctavesLikeTheShadersIntCounter)
{
    for (const Point& p : kPoints) {
        EXPECT_EQ(fbm2d(p.x, p.y, 1.0f, 2.0f, 0.5f, 3.0f), snoise(p.x, p.y, 3.0f));
        // 0 + s0 * 1, then + s1 * gain: the loop's own sums.
        const float two = snoise(p.x, p.y, 3.0f) + snoise(p.x * 2.5f, p.y * 2.5f, 3.0f) * 0.25f;
        EXPECT_EQ(fbm2d(p.x, p.y, 2.0f, 2.5f, 0.25f, 3.0f), two);
        EXPECT_EQ(fbm2d(p.x, p.y, 1.5f, 2.5f, 0.25f, 3.0f), two);
        // The int counter is compared with the float count, so a fraction adds a whole octave: 2.5
        // runs i = 0, 1 and 2, as 3 does. For 0, negative counts and NaN the first comparison
        // already fails and the sum stays 0.
        EXPECT_EQ(fbm2d(p.x, p.y, 2.5f, 2.0f, 0.5f, 0.0f), fbm2d(p.x, p.y, 3.0f, 2.0f, 0.5f, 0.0f));
        EXPECT_NE(fbm2d(p.x, p.y, 2.5f, 2.0f, 0.5f, 0.0f), fbm2d(p.x, p.y, 2.0f, 2.0f, 0.5f, 0.0f));
        for (const float none : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ(fbm2d(p.x, p.y, none, 2.0f, 0.5f, 0.0f), 0.0f);
    }
}

TEST(Fbm2d, EndsAnOctaveCountBeyondTheIntRange)
{
    // A shader would loop forever; here the loop ends, with gain 0 adding
    // nothing after the first octave.
    EXPECT_EQ(fbm2d(0.3f, 0.7f, 1e10f, 1.0f, 0.0f, 0.0f), snoise(0.3f, 0.7f, 0.0f));
}

TEST(RidgedMultifractal, FirstOctaveIsTheSquaredRidge)
{
    for (const Point& p : kPoints) {
        const float ridge = 0.75f - std::fabs(snoise(p.x, p.y, 2.0f));
        EXPECT_EQ(ridgedMultifractal(p.x, p.y, 1.0f, 2.0f, 1.0f, 0.75f, 2.0f, 2.0f), ridge * ridge);
        // Gain 0 makes the first later octave's weight 0, which ends the loop.
        EXPECT_EQ(ridgedMultifractal(p.x, p.y, 10.0f, 2.0f, 1.0f, 0.75f, 0.0f, 2.0f), ridge * ridge);
    }
}

TEST(RidgedMultifractal, SecondOctaveIsWeightedAndScaled)
{
    for (const Point& p : kPoints) {
        float first = 1.0f - std::fabs(snoise(p.x, p.y, 0.0f));
        first *= first;
        // The weight of an octave comes from the finished signal of the one before, times the
        // gain, so it has to be taken after the squaring.
        const float weight = glsl::clamp(first * 0.5f, 0.0f, 1.0f);
        float second = 1.0f - std::fabs(snoise(p.x * 3.0f, p.y * 3.0f, 0.0f));
        second = second * second * weight;
        // The nested pow repeats the two roundings of raising the lacunarity to the octave and
        // that to the negative exponent. Folding it into pow(3, -0.5) could break the exact
        // comparison.
        const float expected = first + second * glsl::pow(glsl::pow(3.0f, 1.0f), -0.5f);
        EXPECT_EQ(ridgedMultifractal(p.x, p.y, 2.0f, 3.0f, 0.5f, 1.0f, 0.5f, 0.0f), expected);
        EXPECT_EQ(ridgedMultifractal(p.x, p.y, 1.1f, 3.0f, 0.5f, 1.0f, 0.5f, 0.0f), expected);
    }
}

TEST(HybridMultifractal, OctavesFollowTheLoopAndNotTheRemainder)
{
    for (const Point& p : kPoints) {
        const float first = snoise(p.x, p.y, 1.0f) + 0.7f;
        EXPECT_EQ(hybridMultifractal(p.x, p.y, 1.0f, 2.0f, 0.25f, 0.7f, 1.0f), first);
        // The first octave lies outside the loop, so a count of 0 still gives it, unlike fbm2d,
        // which gives 0.
        EXPECT_EQ(hybridMultifractal(p.x, p.y, 0.0f, 2.0f, 0.25f, 0.7f, 1.0f), first);
        const float signal = (snoise(p.x * 2.0f, p.y * 2.0f, 1.0f) + 0.7f) * glsl::pow(glsl::pow(2.0f, 1.0f), -0.25f);
        const float two = first + glsl::min(first, 1.0f) * signal;
        EXPECT_EQ(hybridMultifractal(p.x, p.y, 2.0f, 2.0f, 0.25f, 0.7f, 1.0f), two);
        // 2.5 octaves run the loop for i = 1 and 2 only, the fraction ignored.
        EXPECT_EQ(hybridMultifractal(p.x, p.y, 2.5f, 2.0f, 0.25f, 0.7f, 1.0f),
                  hybridMultifractal(p.x, p.y, 3.0f, 2.0f, 0.25f, 0.7f, 1.0f));
    }
}

} // namespace
