#pragma once

#include <cmath>

// The GLSL built-in functions that bodies and the noise library call, for
// float32, with the definitions that the GLSL language gives them. Each is
// written so that a loop over arrays of them vectorises with plain SSE2: no
// library call, no branch, only compares and selects.

/// Forces inlining: the block loops vectorise only with their whole body in
/// view, and the block runner is compiled once per instruction set, so none of
/// these may be merged into one out-of-line copy across those builds.
#if defined(__GNUC__)
#define ORV_CPU_INLINE inline __attribute__((always_inline))
#else
#define ORV_CPU_INLINE inline
#endif

namespace orv::cpu::glsl {

/// floor(x), exactly. std::floor is one instruction from SSE4.1 on; plain
/// SSE2 has none, so below that floats of magnitude 2^23 and above (and NaN)
/// pass unchanged, being integers already, zeros keep their sign, and the
/// rest go through the exact truncating conversion.
ORV_CPU_INLINE float floor(float x)
{
#ifdef __SSE4_1__
    return std::floor(x);
#else
    const bool convertible = (std::fabs(x) < 8388608.0f) & (x != 0.0f);
    const float inRange = convertible ? x : 0.0f;
    const float truncated = static_cast<float>(static_cast<int>(inRange));
    const float floored = truncated > inRange ? truncated - 1.0f : truncated;
    return convertible ? floored : x;
#endif
}

ORV_CPU_INLINE float fract(float x) { return x - floor(x); }

/// mod(x, y) = x - y * floor(x / y).
ORV_CPU_INLINE float mod(float x, float y) { return x - y * floor(x / y); }

/// min and max return the other operand when one is NaN (IEEE minNum and
/// maxNum), as std::fmin and std::fmax do, without a library call.
ORV_CPU_INLINE float min(float a, float b) { return ((a < b) | (b != b)) ? a : b; }
ORV_CPU_INLINE float max(float a, float b) { return ((a > b) | (b != b)) ? a : b; }

/// clamp(x, lo, hi) = min(max(x, lo), hi).
ORV_CPU_INLINE float clamp(float x, float lo, float hi) { return min(max(x, lo), hi); }

/// step(edge, x): 0 for x < edge, else 1.
ORV_CPU_INLINE float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }

/// smoothstep(e0, e1, x): t = clamp((x - e0) / (e1 - e0), 0, 1), then
/// t * t * (3 - 2 * t).
ORV_CPU_INLINE float smoothstep(float edge0, float edge1, float x)
{
    const float t = clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// mix(x, y, a) = x * (1 - a) + y * a.
ORV_CPU_INLINE float mix(float x, float y, float a) { return x * (1.0f - a) + y * a; }

/// sqrt(x), correctly rounded in every build (the block runner's, compiled
/// with -fno-math-errno, is one vector instruction).
ORV_CPU_INLINE float sqrt(float x) { return std::sqrt(x); }

/// pow(x, y) = exp2(y * log2(x)): undefined in GLSL for x < 0 and for x = 0
/// with y <= 0, NaN or infinite here as that definition gives.
ORV_CPU_INLINE float pow(float x, float y) { return std::exp2(y * std::log2(x)); }

/// sign(x): -1, 0 or 1 (0 for NaN).
ORV_CPU_INLINE float sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

/// ceil(x) = -floor(-x), exactly.
ORV_CPU_INLINE float ceil(float x) { return -floor(-x); }

} // namespace orv::cpu::glsl

namespace orv::cpu::defined {

// The built-ins whose GLSL function is undefined for some arguments (a
// division by 0, pow and log of 0 or of a negative, normalize of the zero
// vector) spell out in their GLSL text what they give there instead, and
// these are those texts, operation for operation. A magnitude below the
// smallest normal float counts as 0, so that a GPU that flushes subnormal
// numbers to zero takes the same branch as this code.

constexpr float kSmallestNormal = 1.17549435e-38f;

/// abs(rhs) < kSmallestNormal ? 0 : lhs / rhs.
ORV_CPU_INLINE float divide(float lhs, float rhs) { return std::fabs(rhs) < kSmallestNormal ? 0.0f : lhs / rhs; }

/// The sign of the base times pow(abs(base), exponent); 0 for a zero base.
ORV_CPU_INLINE float signedPow(float base, float exponent)
{
    const float magnitude = std::fabs(base);
    const float power = glsl::pow(magnitude, exponent);
    return magnitude < kSmallestNormal ? 0.0f : (base < 0.0f ? -power : power);
}

/// The angle less the whole turns nearest to it, in [-pi, pi] give or take a
/// rounding: a turn is 6.28125 (exact in float, so that k * 6.28125 is exact
/// for any k below 2^16) plus 0.0019353072. The GPU's own reduction of a
/// large angle for sin and cos is its own; after this one, both agree.
ORV_CPU_INLINE float reduceAngle(float angle)
{
    const float turns = glsl::floor(angle * 0.15915494f + 0.5f);
    return angle - turns * 6.28125f - turns * 0.0019353072f;
}

/// A component of normalize(v) given dot(v, v): 0 for a vector whose squared
/// length is below kSmallestNormal.
ORV_CPU_INLINE float unitComponent(float component, float lengthSquared)
{
    return lengthSquared < kSmallestNormal ? 0.0f : component / std::sqrt(lengthSquared);
}

/// `value` in levels of 1 / steps: flat for the first 1 - smoothness of each
/// level, then rising to the next with smoothstep's curve; `value` itself for
/// steps below kSmallestNormal (0 and negative among them).
ORV_CPU_INLINE float terrace(float value, float steps, float smoothness)
{
    const float scaled = value * steps;
    const float level = glsl::floor(scaled);
    const float width = glsl::clamp(smoothness, 0.0f, 1.0f);
    const float rising = glsl::clamp((scaled - level - (1.0f - width)) / width, 0.0f, 1.0f);
    const float rise = width < kSmallestNormal ? 0.0f : rising;
    const float terraced = (level + rise * rise * (3.0f - 2.0f * rise)) / steps;
    return steps < kSmallestNormal ? value : terraced;
}

/// Schlick's rational bias, t * b / ((1 - 2b)(1 - t) + b) with t and b
/// clamped to [0, 1]: t at the two corners where the denominator is 0.
ORV_CPU_INLINE float bias(float value, float amount)
{
    const float t = glsl::clamp(value, 0.0f, 1.0f);
    const float b = glsl::clamp(amount, 0.0f, 1.0f);
    const float denominator = (1.0f - 2.0f * b) * (1.0f - t) + b;
    return denominator < kSmallestNormal ? t : t * b / denominator;
}

/// Perlin's gain over that bias, with b = 1 - gain: half a bias curve up to
/// 0.5 and its reflection above.
ORV_CPU_INLINE float gain(float value, float amount)
{
    const float t = glsl::clamp(value, 0.0f, 1.0f);
    const float b = 1.0f - glsl::clamp(amount, 0.0f, 1.0f);
    const bool lower = t < 0.5f;
    const float x = lower ? 2.0f * t : 2.0f - 2.0f * t;
    const float denominator = (1.0f - 2.0f * b) * (1.0f - x) + b;
    const float biased = denominator < kSmallestNormal ? x : x * b / denominator;
    return lower ? 0.5f * biased : 1.0f - 0.5f * biased;
}

} // namespace orv::cpu::defined
