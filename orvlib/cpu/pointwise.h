#pragma once

#include "cpu/glslmath.h"
#include "cpu/operation.h"

namespace orv::cpu {

/// The operations that take each point on its own with no loop inside: the
/// arithmetic of the built-in types. Both the folding of constants and the
/// block runner compute them through these, so a folded value is the value
/// that a block would have computed.
template <OpCode code>
struct Pointwise;

template <>
struct Pointwise<OpCode::Add> {
    static ORV_CPU_INLINE float apply(float a, float b) { return a + b; }
};
template <>
struct Pointwise<OpCode::Sub> {
    static ORV_CPU_INLINE float apply(float a, float b) { return a - b; }
};
template <>
struct Pointwise<OpCode::Mul> {
    static ORV_CPU_INLINE float apply(float a, float b) { return a * b; }
};
template <>
struct Pointwise<OpCode::Mod> {
    static ORV_CPU_INLINE float apply(float x, float y) { return glsl::mod(x, y); }
};
template <>
struct Pointwise<OpCode::Abs> {
    static ORV_CPU_INLINE float apply(float x) { return std::fabs(x); }
};
template <>
struct Pointwise<OpCode::Min> {
    static ORV_CPU_INLINE float apply(float a, float b) { return glsl::min(a, b); }
};
template <>
struct Pointwise<OpCode::Max> {
    static ORV_CPU_INLINE float apply(float a, float b) { return glsl::max(a, b); }
};
template <>
struct Pointwise<OpCode::Clamp> {
    static ORV_CPU_INLINE float apply(float x, float lo, float hi) { return glsl::clamp(x, lo, hi); }
};
template <>
struct Pointwise<OpCode::Step> {
    static ORV_CPU_INLINE float apply(float edge, float x) { return glsl::step(edge, x); }
};
template <>
struct Pointwise<OpCode::Smoothstep> {
    static ORV_CPU_INLINE float apply(float edge0, float edge1, float x) { return glsl::smoothstep(edge0, edge1, x); }
};
template <>
struct Pointwise<OpCode::Mix> {
    static ORV_CPU_INLINE float apply(float x, float y, float a) { return glsl::mix(x, y, a); }
};

// Those that call the C library (sqrt aside) run point by point: the same
// function for every instruction set, and so the same bits.
template <>
struct Pointwise<OpCode::Div> {
    static ORV_CPU_INLINE float apply(float lhs, float rhs) { return defined::divide(lhs, rhs); }
};
template <>
struct Pointwise<OpCode::Pow> {
    static ORV_CPU_INLINE float apply(float base, float exponent) { return defined::signedPow(base, exponent); }
};
template <>
struct Pointwise<OpCode::Sqrt> {
    static ORV_CPU_INLINE float apply(float x) { return std::sqrt(x); }
};
template <>
struct Pointwise<OpCode::Exp> {
    static ORV_CPU_INLINE float apply(float x) { return std::exp(x); }
};
template <>
struct Pointwise<OpCode::Log> {
    static ORV_CPU_INLINE float apply(float x) { return std::log(x); }
};
template <>
struct Pointwise<OpCode::Sin> {
    static ORV_CPU_INLINE float apply(float angle) { return std::sin(defined::reduceAngle(angle)); }
};
template <>
struct Pointwise<OpCode::Cos> {
    static ORV_CPU_INLINE float apply(float angle) { return std::cos(defined::reduceAngle(angle)); }
};
template <>
struct Pointwise<OpCode::Floor> {
    static ORV_CPU_INLINE float apply(float x) { return glsl::floor(x); }
};
template <>
struct Pointwise<OpCode::Ceil> {
    static ORV_CPU_INLINE float apply(float x) { return glsl::ceil(x); }
};
template <>
struct Pointwise<OpCode::Sign> {
    static ORV_CPU_INLINE float apply(float x) { return glsl::sign(x); }
};
template <>
struct Pointwise<OpCode::UnitComponent> {
    static ORV_CPU_INLINE float apply(float component, float lengthSquared)
    {
        return defined::unitComponent(component, lengthSquared);
    }
};
template <>
struct Pointwise<OpCode::Terrace> {
    static ORV_CPU_INLINE float apply(float value, float steps, float smoothness)
    {
        return defined::terrace(value, steps, smoothness);
    }
};
template <>
struct Pointwise<OpCode::Bias> {
    static ORV_CPU_INLINE float apply(float value, float amount) { return defined::bias(value, amount); }
};
template <>
struct Pointwise<OpCode::Gain> {
    static ORV_CPU_INLINE float apply(float value, float amount) { return defined::gain(value, amount); }
};

// The derivatives of the branches: the derivative of the operand that the
// function returns, chosen by the function's own comparison.
template <>
struct Pointwise<OpCode::MinDerivative> {
    static ORV_CPU_INLINE float apply(float a, float b, float da, float db) { return ((a < b) | (b != b)) ? da : db; }
};
template <>
struct Pointwise<OpCode::MaxDerivative> {
    static ORV_CPU_INLINE float apply(float a, float b, float da, float db) { return ((a > b) | (b != b)) ? da : db; }
};
template <>
struct Pointwise<OpCode::AbsDerivative> {
    static ORV_CPU_INLINE float apply(float x, float dx) { return x < 0.0f ? -dx : dx; }
};
template <>
struct Pointwise<OpCode::SmoothstepSlope> {
    /// d smoothstep / dx: 6 t (1 - t) / (edge1 - edge0) where the clamp of t
    /// returns the ratio itself, else 0.
    static ORV_CPU_INLINE float apply(float edge0, float edge1, float x)
    {
        const float width = edge1 - edge0;
        const float ratio = (x - edge0) / width;
        const float t = glsl::clamp(ratio, 0.0f, 1.0f);
        const bool inside = (ratio > 0.0f) & (glsl::max(ratio, 0.0f) < 1.0f);
        return inside ? 6.0f * t * (1.0f - t) / width : 0.0f;
    }
};

// The derivatives of the shaping functions with respect to their value, the
// other arguments held: each by the branch that the function takes.
namespace slope {

/// d clamp(v, 0, 1) / dv: 1 where the clamp returns v, else 0.
ORV_CPU_INLINE float unitClamp(float v) { return ((v > 0.0f) & (glsl::max(v, 0.0f) < 1.0f)) ? 1.0f : 0.0f; }

/// d (t b / ((1 - 2b)(1 - t) + b)) / dt = b (1 - b) / denominator^2; 1 where
/// the bias returns t.
ORV_CPU_INLINE float biasCurve(float t, float b)
{
    const float denominator = (1.0f - 2.0f * b) * (1.0f - t) + b;
    return denominator < defined::kSmallestNormal ? 1.0f : b * (1.0f - b) / (denominator * denominator);
}

} // namespace slope

template <>
struct Pointwise<OpCode::TerraceSlope> {
    static ORV_CPU_INLINE float apply(float value, float steps, float smoothness)
    {
        const float scaled = value * steps;
        const float level = glsl::floor(scaled);
        const float width = glsl::clamp(smoothness, 0.0f, 1.0f);
        const float ratio = (scaled - level - (1.0f - width)) / width;
        const float rise = glsl::clamp(ratio, 0.0f, 1.0f);
        const float rising = slope::unitClamp(ratio) * 6.0f * rise * (1.0f - rise) / width;
        const float terraced = width < defined::kSmallestNormal ? 0.0f : rising;
        return steps < defined::kSmallestNormal ? 1.0f : terraced;
    }
};
template <>
struct Pointwise<OpCode::BiasSlope> {
    static ORV_CPU_INLINE float apply(float value, float amount)
    {
        const float t = glsl::clamp(value, 0.0f, 1.0f);
        const float b = glsl::clamp(amount, 0.0f, 1.0f);
        return slope::unitClamp(value) * slope::biasCurve(t, b);
    }
};
template <>
struct Pointwise<OpCode::GainSlope> {
    /// Both halves of the gain scale the bias curve's slope by 2 and then by 1/2.
    static ORV_CPU_INLINE float apply(float value, float amount)
    {
        const float t = glsl::clamp(value, 0.0f, 1.0f);
        const float b = 1.0f - glsl::clamp(amount, 0.0f, 1.0f);
        const float x = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
        return slope::unitClamp(value) * slope::biasCurve(x, b);
    }
};

} // namespace orv::cpu
