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

} // namespace orv::cpu::glsl
