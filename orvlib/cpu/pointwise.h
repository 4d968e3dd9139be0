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

} // namespace orv::cpu
