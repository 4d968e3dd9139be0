#include "cpu/glslmath.h"
#include "cpu/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// The shader's hash of a corner or cell in float, as the noise computes it:
// the integers stay below 2^24, and permute agrees for indices that differ
// by multiples of 289, so the absolute index gives the same hash as the
// reduced one the noise starts from.
float referenceMod289(float x)
{
    return x - std::floor(x * (1.0f / 289.0f)) * 289.0f;
}

float referencePermute(float x)
{
    return referenceMod289(((x * 34.0f) + 1.0f) * x);
}

// A second transcription of the 3D simplex noise: the corner ranking, the
// gradients and the falloff in double from the float hashes.
double referenceSnoise3d(double vx, double vy, double vz, float seed)
{
    const double v[3] = {vx, vy, vz};
    const double skew = (vx + vy + vz) / 3.0;
    double cell[3];
    for (int k = 0; k < 3; ++k)
        cell[k] = std::floor(v[k] + skew);
    const double unskew = (cell[0] + cell[1] + cell[2]) / 6.0;
    double x0[3];
    for (int k = 0; k < 3; ++k)
        x0[k] = v[k] - cell[k] + unskew;
    // g: x >= y, y >= z, z > x; i1 = min(g, 1 - g.zxy), i2 = max(g, 1 - g.zxy).
    const double g[3] = {x0[0] >= x0[1] ? 1.0 : 0.0, x0[1] >= x0[2] ? 1.0 : 0.0, x0[2] > x0[0] ? 1.0 : 0.0};
    const double l[3] = {1.0 - g[2], 1.0 - g[0], 1.0 - g[1]};
    double corners[4][3] = {{0, 0, 0}, {}, {}, {1, 1, 1}};
    for (int k = 0; k < 3; ++k) {
        corners[1][k] = std::min(g[k], l[k]);
        corners[2][k] = std::max(g[k], l[k]);
    }
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) {
        double d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = x0[k] - corners[c][k] + c / 6.0;
        const auto index = [&](int k) { return static_cast<float>(cell[k] + corners[c][k]); };
        const float hash = referencePermute(
            referencePermute(referencePermute(referencePermute(index(2)) + index(1)) + index(0)) + seed);
        // 49 gradients over a square folded onto an octahedron: the points
        // on its edge (gz = 0) fold too.
        const double j = hash - 49.0 * std::floor(hash / 49.0);
        const double column = std::floor(j / 7.0);
        const double row = j - 7.0 * column;
        double gx = (2.0 * column + 0.5) / 7.0 - 1.0;
        double gy = (2.0 * row + 0.5) / 7.0 - 1.0;
        const double gz = 1.0 - std::fabs(gx) - std::fabs(gy);
        if (gz <= 1e-9) {
            gx -= gx >= 0.0 ? 1.0 : -1.0;
            gy -= gy >= 0.0 ? 1.0 : -1.0;
        }
        const double norm = 1.79284291400159 - 0.85373472095314 * (gx * gx + gy * gy + gz * gz);
        const double m = std::max(0.5 - (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0);
        sum += m * m * m * m * norm * (gx * d[0] + gy * d[1] + gz * d[2]);
    }
    return 112.0 * sum;
}

TEST(Snoise3d, AgreesWithASecondTranscriptionToFloatRounding)
{
    double worst = 0.0;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j) {
            for (int k = -6; k <= 6; ++k) {
                const float x = static_cast<float>(i) * 0.173f;
                const float y = static_cast<float>(j) * 0.119f;
                const float z = static_cast<float>(k) * 0.311f + 0.05f;
                for (const float seed : {0.0f, 3.0f, 290.0f}) {
                    const double difference = std::fabs(snoise3d(x, y, z, seed) - referenceSnoise3d(x, y, z, seed));
                    worst = std::max(worst, difference);
                }
            }
        }
    }
    EXPECT_LT(worst, 1e-5);
}

// Where a position lies on a face between two simplices, the GPU may round it
// onto the other side of the face than the CPU does: the noise must have the
// same value on both sides. On the planes z = 0 and z = 0.5, positions of
// sixty-fourths lie on faces, and the integer ones on the lattice's
// diagonals, where all three offsets from the cell are equal; each is
// compared with its neighbouring floats.
TEST(Snoise3d, IsContinuousAcrossTheFacesOfItsSimplices)
{
    float worst = 0.0f;
    for (int i = -256; i <= 256; ++i) {
        for (int j = -256; j <= 256; j += 3) {
            for (const float z : {0.0f, 0.5f}) {
                const float x = static_cast<float>(i) / 64.0f;
                const float y = static_cast<float>(j) / 64.0f;
                const float value = snoise3d(x, y, z, 4.0f);
                for (const float toward : {-INFINITY, INFINITY}) {
                    for (const float neighbour : {snoise3d(std::nextafter(x, toward), y, z, 4.0f),
                                                  snoise3d(x, std::nextafter(y, toward), z, 4.0f),
                                                  snoise3d(x, y, std::nextafter(z, toward), 4.0f)})
                        worst = std::max(worst, std::fabs(neighbour - value));
                }
            }
        }
    }
    EXPECT_LT(worst, 1e-5f);
}

TEST(Snoise3d, VariesInEveryDirection)
{
    // Over a plane of constant z the noise varies, and another z or seed
    // gives another plane.
    int variesInPlane = 0;
    int differsWithZ = 0;
    int differsWithSeed = 0;
    const float first = snoise3d(0.37f, 0.21f, 4.5f, 0.0f);
    for (int i = 0; i < 500; ++i) {
        const float x = static_cast<float>(i) * 0.0731f - 10.0f;
        const float y = static_cast<float>(i % 23) * 0.31f;
        const float value = snoise3d(x, y, 4.5f, 0.0f);
        EXPECT_LE(std::fabs(value), 1.0f);
        variesInPlane += value != first;
        differsWithZ += value != snoise3d(x, y, 4.9f, 0.0f);
        differsWithSeed += value != snoise3d(x, y, 4.5f, 1.0f);
    }
    EXPECT_GT(variesInPlane, 490);
    EXPECT_GT(differsWithZ, 490);
    EXPECT_GT(differsWithSeed, 450);
}

struct CellularReference {
    double f1;
    double f2;
};

// Worley noise by brute force: the feature points of the 5x5 cells around the
// position, each placed from the hash of its own absolute cell index.
CellularReference referenceCellular2d(double x, double y, float jitter, float seed)
{
    const double cellX = std::floor(x);
    const double cellY = std::floor(y);
    std::vector<double> distances;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const float cx = static_cast<float>(cellX + i);
            const float cy = static_cast<float>(cellY + j);
            const float p =
                referencePermute(referencePermute(referencePermute(referenceMod289(cx)) + referenceMod289(cy)) + seed);
            const double featureX = cx + 0.5 + jitter * (p / 289.0 - 0.5);
            const double featureY = cy + 0.5 + jitter * (referencePermute(p) / 289.0 - 0.5);
            distances.push_back(std::hypot(featureX - x, featureY - y));
        }
    }
    std::sort(distances.begin(), distances.end());
    return {distances[0], distances[1]};
}

TEST(Cellular2d, FindsTheNearestFeaturePointsOfEveryCell)
{
    // A jitter of at most 0.5 keeps every feature point within a quarter of
    // its cell's centre, so the 3x3 cells hold the two nearest. The positions
    // cross cell edges, and the edge where the reduced index wraps at 289.
    double worst = 0.0;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 40; ++j) {
            const float x = static_cast<float>(i) * 0.137f - 3.0f + (j % 2 == 0 ? 0.0f : 286.0f);
            const float y = static_cast<float>(j) * 0.211f - 4.0f;
            for (const float jitter : {0.0f, 0.3f, 0.5f}) {
                for (const float seed : {0.0f, 7.0f}) {
                    const CellularDistances found = cellular2d(x, y, jitter, seed);
                    const CellularReference expected = referenceCellular2d(x, y, jitter, seed);
                    worst = std::max({worst, std::fabs(found.f1 - expected.f1), std::fabs(found.f2 - expected.f2)});
                }
            }
        }
    }
    EXPECT_LT(worst, 1e-5);
}

TEST(Cellular2d, RegularGridWithoutJitterAndOrderedDistances)
{
    // Without jitter every cell's feature point is its centre.
    for (const float x : {0.5f, -3.5f, 288.5f, 1000.5f}) {
        for (const float y : {0.5f, 17.5f, -0.5f}) {
            const CellularDistances at = cellular2d(x, y, 0.0f, 3.0f);
            EXPECT_EQ(at.f1, 0.0f) << x << ", " << y;
            EXPECT_EQ(at.f2, 1.0f) << x << ", " << y;
        }
    }
    EXPECT_FLOAT_EQ(cellular2d(1.0f, 1.0f, 0.0f, 0.0f).f1, std::sqrt(0.5f));
    for (int i = 0; i < 3000; ++i) {
        const float x = static_cast<float>(i) * 0.0173f - 20.0f;
        const float y = static_cast<float>(i % 41) * 0.093f;
        for (const float jitter : {0.0f, 0.5f, 1.0f, 2.0f}) {
            const CellularDistances at = cellular2d(x, y, jitter, 1.0f);
            EXPECT_GE(at.f1, 0.0f);
            EXPECT_GE(at.f2, at.f1) << x << ", " << y << ", " << jitter;
        }
    }
}

TEST(Billow2dAndTurbulence2d, FoldEachOctaveOfTheFbmLoop)
{
    for (const Point& p : kPoints) {
        const float n0 = snoise(p.x, p.y, 3.0f);
        const float n1 = snoise(p.x * 2.5f, p.y * 2.5f, 3.0f);
        EXPECT_EQ(billow2d(p.x, p.y, 1.0f, 2.5f, 0.25f, 3.0f), (2.0f * std::fabs(n0) - 1.0f) * 1.0f);
        EXPECT_EQ(turbulence2d(p.x, p.y, 1.0f, 2.5f, 0.25f, 3.0f), std::fabs(n0));
        const float billow = (0.0f + (2.0f * std::fabs(n0) - 1.0f) * 1.0f) + (2.0f * std::fabs(n1) - 1.0f) * 0.25f;
        EXPECT_EQ(billow2d(p.x, p.y, 2.0f, 2.5f, 0.25f, 3.0f), billow);
        EXPECT_EQ(billow2d(p.x, p.y, 1.5f, 2.5f, 0.25f, 3.0f), billow);
        EXPECT_EQ(turbulence2d(p.x, p.y, 2.0f, 2.5f, 0.25f, 3.0f), std::fabs(n0) + std::fabs(n1) * 0.25f);
        for (const float none : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
            EXPECT_EQ(billow2d(p.x, p.y, none, 2.0f, 0.5f, 0.0f), 0.0f);
            EXPECT_EQ(turbulence2d(p.x, p.y, none, 2.0f, 0.5f, 0.0f), 0.0f);
        }
        // The shader's float counter stops at 1024 like these loops.
        EXPECT_EQ(turbulence2d(p.x, p.y, 1e10f, 1.0f, 0.0f, 0.0f), std::fabs(snoise(p.x, p.y, 0.0f)));
    }
}

TEST(ErodedFbm2d, DampsEachOctaveByTheSlopeSoFarAndIsFbmWithoutStrength)
{
    for (const Point& p : kPoints) {
        float d0[2];
        float d1[2];
        const float n0 = snoiseSlope(p.x, p.y, 3.0f, d0);
        const float n1 = snoiseSlope(p.x * 2.5f, p.y * 2.5f, 3.0f, d1);
        const float slopeX = d0[0] + d1[0];
        const float slopeY = d0[1] + d1[1];
        const float expected = (0.0f + (n0 * 1.0f) / (1.0f + 2.0f * (d0[0] * d0[0] + d0[1] * d0[1]))) +
                               (n1 * 0.25f) / (1.0f + 2.0f * (slopeX * slopeX + slopeY * slopeY));
        EXPECT_EQ(erodedFbm2d(p.x, p.y, 2.0f, 2.5f, 0.25f, 2.0f, 3.0f), expected);
        // No strength, or a negative one: fbm2d itself, bit for bit.
        for (const float strength : {0.0f, -4.0f})
            EXPECT_EQ(erodedFbm2d(p.x, p.y, 6.0f, 2.0f, 0.5f, strength, 1.0f), fbm2d(p.x, p.y, 6.0f, 2.0f, 0.5f, 1.0f));
        for (const float none : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ(erodedFbm2d(p.x, p.y, none, 2.0f, 0.5f, 1.0f, 0.0f), 0.0f);
        EXPECT_EQ(erodedFbm2d(p.x, p.y, 1e10f, 1.0f, 0.0f, 1.0f, 0.0f), erodedFbm2d(p.x, p.y, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    }
}

// The second derivatives against central differences of the gradient, in
// double steps small against the simplex cells; the value and gradient are
// snoiseGradient's and the slope snoiseSlope's, bit for bit.
TEST(SimplexNoise, SecondDerivativesAreThoseOfTheGradient)
{
    constexpr float kStep = 1.0f / 1024.0f;
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        const float x = -7.3f + 0.0371f * static_cast<float>(i);
        const float y = 2.9f - 0.0253f * static_cast<float>(i);
        float d[2];
        float slope[2];
        float hd[2];
        float hslope[2];
        float hessian[3];
        float portable;
        float hportable;
        EXPECT_EQ(snoiseHessian(x, y, 4.0f, hslope, hd, hessian, &hportable), snoiseGradient(x, y, 4.0f, d, &portable));
        EXPECT_EQ(snoiseSlope(x, y, 4.0f, slope), snoise(x, y, 4.0f));
        EXPECT_EQ(hportable, portable);
        EXPECT_EQ(hd[0], d[0]);
        EXPECT_EQ(hd[1], d[1]);
        EXPECT_EQ(hslope[0], slope[0]);
        EXPECT_EQ(hslope[1], slope[1]);
        float east[2], west[2], north[2], south[2];
        snoiseGradient(x + kStep, y, 4.0f, east);
        snoiseGradient(x - kStep, y, 4.0f, west);
        snoiseGradient(x, y + kStep, 4.0f, north);
        snoiseGradient(x, y - kStep, 4.0f, south);
        const float xx = (east[0] - west[0]) / (2.0f * kStep);
        const float xy = (north[0] - south[0]) / (2.0f * kStep);
        const float yx = (east[1] - west[1]) / (2.0f * kStep);
        const float yy = (north[1] - south[1]) / (2.0f * kStep);
        // The falloff's t^2 makes the second derivatives kink where a corner's
        // reach ends; those points differ by a step's worth of the kink.
        const float tolerance = 0.5f;
        compared += std::fabs(hessian[0] - xx) <= tolerance && std::fabs(hessian[1] - xy) <= tolerance &&
                    std::fabs(hessian[1] - yx) <= tolerance && std::fabs(hessian[2] - yy) <= tolerance;
    }
    EXPECT_GE(compared, 396);
}

TEST(Warp2d, MovesThePositionByTwoUnrelatedFbmFields)
{
    for (const Point& p : kPoints) {
        // Amount 0 is the identity.
        EXPECT_EQ(warp2dX(p.x, p.y, 5.0f, 2.0f, 0.5f, 0.0f, 3.0f), p.x);
        EXPECT_EQ(warp2dY(p.x, p.y, 5.0f, 2.0f, 0.5f, 0.0f, 3.0f), p.y);
        EXPECT_EQ(warp2dX(p.x, p.y, 5.0f, 2.0f, 0.5f, 0.8f, 3.0f), p.x + 0.8f * fbm2d(p.x, p.y, 5.0f, 2.0f, 0.5f, 3.0f));
        EXPECT_EQ(warp2dY(p.x, p.y, 5.0f, 2.0f, 0.5f, 0.8f, 3.0f),
                  p.y + 0.8f * fbm2d(p.x + 5.2f, p.y + 1.3f, 5.0f, 2.0f, 0.5f, 4.0f));
    }
}

} // namespace
