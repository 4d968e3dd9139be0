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

} // namespace orv::cpu
