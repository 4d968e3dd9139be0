#pragma once

#include "cpu/glslmath.h"

// The noise library of the generated shaders, transcribed for float32
// operation for operation: the same constants rounded to float, the same
// order of every sum and product, the same loops and comparisons. Nothing may
// be reassociated or fused into FMA, which is why the library is compiled with
// -ffp-contract=off and never with -ffast-math.

namespace orv::cpu {

/// The fractal loops stop after this many iterations, wherever the octave
/// count lies. A shader's int counter never ends a loop whose count reaches
/// 2^31; long before that every octave's frequency has overflowed.
constexpr int kMaxFractalIterations = 1024;

namespace detail {

ORV_CPU_INLINE float mod289(float x) { return x - glsl::floor(x * (1.0f / 289.0f)) * 289.0f; }

ORV_CPU_INLINE float permute(float x) { return mod289(((x * 34.0f) + 1.0f) * x); }

} // namespace detail

/// snoise(v, seed): 2D simplex noise with the seed added to the permuted
/// corner hashes and permuted once more.
ORV_CPU_INLINE float snoise(float vx, float vy, float seed)
{
    using detail::mod289;
    using detail::permute;
    constexpr float Cx = 0.211324865405187f;  // (3.0-sqrt(3.0))/6.0
    constexpr float Cy = 0.366025403784439f;  // 0.5*(sqrt(3.0)-1.0)
    constexpr float Cz = -0.577350269189626f; // -1.0 + 2.0 * C.x
    constexpr float Cw = 0.024390243902439f;  // 1.0 / 41.0

    // First corner
    const float vDotC = vx * Cy + vy * Cy;
    float ix = glsl::floor(vx + vDotC);
    float iy = glsl::floor(vy + vDotC);
    const float iDotC = ix * Cx + iy * Cx;
    const float x0x = vx - ix + iDotC;
    const float x0y = vy - iy + iDotC;

    // Other corners
    const bool xFirst = x0x > x0y;
    const float i1x = xFirst ? 1.0f : 0.0f;
    const float i1y = xFirst ? 0.0f : 1.0f;
    const float x12x = (x0x + Cx) - i1x;
    const float x12y = (x0y + Cx) - i1y;
    const float x12z = x0x + Cz;
    const float x12w = x0y + Cz;

    // Permutations
    ix = mod289(ix);
    iy = mod289(iy);
    float px = permute(permute(iy + 0.0f) + ix + 0.0f);
    float py = permute(permute(iy + i1y) + ix + i1x);
    float pz = permute(permute(iy + 1.0f) + ix + 1.0f);
    px = permute(px + seed);
    py = permute(py + seed);
    pz = permute(pz + seed);

    float mx = glsl::max(0.5f - (x0x * x0x + x0y * x0y), 0.0f);
    float my = glsl::max(0.5f - (x12x * x12x + x12y * x12y), 0.0f);
    float mz = glsl::max(0.5f - (x12z * x12z + x12w * x12w), 0.0f);
    mx = mx * mx;
    my = my * my;
    mz = mz * mz;
    mx = mx * mx;
    my = my * my;
    mz = mz * mz;

    // Gradients: 41 points uniformly over a line, mapped onto a diamond.
    const float xx = 2.0f * glsl::fract(px * Cw) - 1.0f;
    const float xy = 2.0f * glsl::fract(py * Cw) - 1.0f;
    const float xz = 2.0f * glsl::fract(pz * Cw) - 1.0f;
    const float hx = std::fabs(xx) - 0.5f;
    const float hy = std::fabs(xy) - 0.5f;
    const float hz = std::fabs(xz) - 0.5f;
    const float a0x = xx - glsl::floor(xx + 0.5f);
    const float a0y = xy - glsl::floor(xy + 0.5f);
    const float a0z = xz - glsl::floor(xz + 0.5f);

    // Normalise gradients implicitly by scaling m.
    constexpr float kNormBase = 1.79284291400159f;
    constexpr float kNormScale = 0.85373472095314f;
    mx *= kNormBase - kNormScale * (a0x * a0x + hx * hx);
    my *= kNormBase - kNormScale * (a0y * a0y + hy * hy);
    mz *= kNormBase - kNormScale * (a0z * a0z + hz * hz);

    const float gx = a0x * x0x + hx * x0y;
    const float gy = a0y * x12x + hy * x12y;
    const float gz = a0z * x12z + hz * x12w;
    return 130.0f * (mx * gx + my * gy + mz * gz);
}

/// fbm2d(pos, octaves, lacunarity, gain, seed): the int counter is compared
/// with the float count, so 2.5 octaves run three and 0 or less run none.
float fbm2d(float x, float y, float octaves, float lacunarity, float gain, float seed);

/// ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed).
float ridgedMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float gain,
                         float seed);

/// hybridmultifractal(pos, octaves, lacunarity, h, offset, seed).
float hybridMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float seed);

} // namespace orv::cpu
