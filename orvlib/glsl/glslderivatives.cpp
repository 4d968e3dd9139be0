/*
 * Holds, for each built-in, the GLSL text that computes its derivative, and hands out the row for
 * a given type. A rule has two texts: `once` sets up values that do not depend on the axis, such
 * as a noise gradient, and `perAxis` combines them with the operands' derivatives, marked by `@`.
 * Both read variables that the built-in's body in the GLSL generator has already declared, so the
 * two tables must change together. Checks at compile time keep the rows in the order of the
 * built-ins and the library calls where a prefix can be put in front of them.
 */
#include "glsl/glslderivatives.h"

#include <array>
#include <cstddef>

namespace orv::glsl {

namespace {

using B = BuiltinType;
using P = LibraryPart;

// The derivative of a value is that of the operand that its comparison
// returns, by the comparisons of the CPU's min and max: min(a, b) is a when
// a < b or b is NaN, max(a, b) a when a > b or b is NaN, clamp min(max(...)).
// Flat functions (step, floor, ceil, sign) have 0; the text that stands in for
// what GLSL leaves undefined takes the derivative of the branch it takes.
// Of the noise functions' inputs, the position, cellular2's jitter and
// warp2's amount carry derivatives into their results; the seed and the
// fractal loops' parameters (octaves, lacunarity, gain, h, offset) do not.
constexpr std::array<GlslDerivative, kBuiltinTypeCount> kDerivatives = {{
    {B::Constant1, {"", ""}},
    {B::Add1, {"", "float result@ = lhs@ + rhs@;\n"}},
    {B::Sub1, {"", "float result@ = lhs@ - rhs@;\n"}},
    {B::Mul1, {"", "float result@ = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Mod, {"", "float result@ = dividend@ - divisor@ * floor(dividend / divisor);\n"}},
    {B::Abs, {"", "float result@ = source < 0.0 ? -source@ : source@;\n"}},
    {B::Min, {"", "float result@ = (a < b || isnan(b)) ? a@ : b@;\n"}},
    {B::Max, {"", "float result@ = (a > b || isnan(b)) ? a@ : b@;\n"}},
    {B::Clamp, {"bool clampAbove = x > min || isnan(min);\n"
                "float clampLow = clampAbove ? x : min;\n"
                "bool clampBelow = clampLow < max || isnan(max);\n",
                "float result@ = clampBelow ? (clampAbove ? x@ : min@) : max@;\n"}},
    {B::Step, {"", "float result@ = 0.0;\n"}},
    {B::Smoothstep, {"float smoothRatio = (value - minedge) / (maxedge - minedge);\n"
                     "float smoothT = clamp(smoothRatio, 0.0, 1.0);\n",
                     "float smoothRatio@ = ((value@ - minedge@) - smoothRatio * (maxedge@ - minedge@)) "
                     "/ (maxedge - minedge);\n"
                     "float result@ = (smoothT > 0.0 && smoothT < 1.0) ? "
                     "6.0 * smoothT * (1.0 - smoothT) * smoothRatio@ : 0.0;\n"}},
    {B::Mix, {"", "float result@ = x@ * (1.0 - a) - x * a@ + y@ * a + y * a@;\n"}},
    {B::Constant2, {"", ""}},
    {B::Add2, {"", "vec2 result@ = lhs@ + rhs@;\n"}},
    {B::Sub2, {"", "vec2 result@ = lhs@ - rhs@;\n"}},
    {B::Mul2, {"", "vec2 result@ = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Scale2, {"", "vec2 result@ = scalar@ * v + scalar * v@;\n"}},
    {B::Demux2, {"", "float x@ = m@.x;\nfloat y@ = m@.y;\n"}},
    {B::Mux2, {"", "vec2 m@ = vec2(x@, y@);\n"}},
    {B::Noise2,
     {"vec2 noiseGradient = orv_id_gradient_snoise_portable(pos, seed).xy;\n", "float result@ = dot(noiseGradient, pos@);\n"},
     P::SimplexPortableGradient},
    {B::Fbm2, {"vec2 noiseGradient = orv_id_gradient_fbm2d(pos, octaves, lacunarity, gain, seed);\n",
               "float result@ = dot(noiseGradient, pos@);\n"},
     P::Fbm2dGradient},
    {B::RidgedMultifractal,
     {"vec2 noiseGradient = orv_id_gradient_ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed);\n",
      "float result@ = dot(noiseGradient, pos@);\n"},
     P::RidgedMultifractalGradient},
    {B::HybridMultifractal,
     {"vec2 noiseGradient = orv_id_gradient_hybridmultifractal(pos, octaves, lacunarity, h, offset, seed);\n",
      "float result@ = dot(noiseGradient, pos@);\n"},
     P::HybridMultifractalGradient},
    {B::Constant3, {"", ""}},
    {B::Demux3, {"", "float x@ = m@.x;\nfloat y@ = m@.y;\nfloat z@ = m@.z;\n"}},
    {B::Mux3, {"", "vec3 m@ = vec3(x@, y@, z@);\n"}},
    {B::Scale3, {"", "vec3 result@ = scalar@ * v + scalar * v@;\n"}},
    {B::Constant4, {"", ""}},
    {B::Demux4, {"", "float x@ = m@.x;\nfloat y@ = m@.y;\nfloat z@ = m@.z;\nfloat w@ = m@.w;\n"}},
    {B::Mux4, {"", "vec4 m@ = vec4(x@, y@, z@, w@);\n"}},
    {B::Scale4, {"", "vec4 result@ = scalar@ * v + scalar * v@;\n"}},
    {B::Add3, {"", "vec3 result@ = lhs@ + rhs@;\n"}},
    {B::Sub3, {"", "vec3 result@ = lhs@ - rhs@;\n"}},
    {B::Mul3, {"", "vec3 result@ = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Add4, {"", "vec4 result@ = lhs@ + rhs@;\n"}},
    {B::Sub4, {"", "vec4 result@ = lhs@ - rhs@;\n"}},
    {B::Mul4, {"", "vec4 result@ = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Div1, {"", "float result@ = abs(rhs) < 1.17549435e-38 ? 0.0 : (lhs@ - result * rhs@) / rhs;\n"}},
    {B::Div2, {"", "vec2 result@ = vec2(abs(rhs.x) < 1.17549435e-38 ? 0.0 : (lhs@.x - result.x * rhs@.x) / rhs.x,\n"
                   "                    abs(rhs.y) < 1.17549435e-38 ? 0.0 : (lhs@.y - result.y * rhs@.y) / rhs.y);\n"}},
    {B::Div3, {"", "vec3 result@ = vec3(abs(rhs.x) < 1.17549435e-38 ? 0.0 : (lhs@.x - result.x * rhs@.x) / rhs.x,\n"
                   "                    abs(rhs.y) < 1.17549435e-38 ? 0.0 : (lhs@.y - result.y * rhs@.y) / rhs.y,\n"
                   "                    abs(rhs.z) < 1.17549435e-38 ? 0.0 : (lhs@.z - result.z * rhs@.z) / rhs.z);\n"}},
    {B::Div4, {"", "vec4 result@ = vec4(abs(rhs.x) < 1.17549435e-38 ? 0.0 : (lhs@.x - result.x * rhs@.x) / rhs.x,\n"
                   "                    abs(rhs.y) < 1.17549435e-38 ? 0.0 : (lhs@.y - result.y * rhs@.y) / rhs.y,\n"
                   "                    abs(rhs.z) < 1.17549435e-38 ? 0.0 : (lhs@.z - result.z * rhs@.z) / rhs.z,\n"
                   "                    abs(rhs.w) < 1.17549435e-38 ? 0.0 : (lhs@.w - result.w * rhs@.w) / rhs.w);\n"}},
    // d(m^e) = m^e (e dm / m + de log m).
    {B::Pow, {"", "float magnitude@ = base < 0.0 ? -base@ : base@;\n"
                  "float power@ = magnitude < 1.17549435e-38 ? 0.0 "
                  ": power * (exponent * magnitude@ / magnitude + exponent@ * log(magnitude));\n"
                  "float result@ = magnitude < 1.17549435e-38 ? 0.0 : (base < 0.0 ? -power@ : power@);\n"}},
    {B::Sqrt, {"", "float result@ = result > 0.0 ? 0.5 * source@ / result : 0.0;\n"}},
    {B::Exp, {"", "float result@ = result * source@;\n"}},
    {B::Log, {"", "float result@ = source > 1.17549435e-38 ? source@ / source : 0.0;\n"}},
    // The turns taken off are constant where the angle moves.
    {B::Sin, {"", "float result@ = cos(source - turns * 6.28125 - turns * 0.0019353072) * source@;\n"}},
    {B::Cos, {"", "float result@ = -sin(source - turns * 6.28125 - turns * 0.0019353072) * source@;\n"}},
    {B::Floor, {"", "float result@ = 0.0;\n"}},
    {B::Ceil, {"", "float result@ = 0.0;\n"}},
    {B::Fract, {"", "float result@ = source@;\n"}},
    {B::Sign, {"", "float result@ = 0.0;\n"}},
    {B::Negate, {"", "float result@ = -source@;\n"}},
    {B::Length2, {"", "float result@ = result > 0.0 ? dot(v, v@) / result : 0.0;\n"}},
    {B::Distance2, {"", "float result@ = result > 0.0 ? dot(a - b, a@ - b@) / result : 0.0;\n"}},
    {B::Dot2, {"", "float result@ = dot(a@, b) + dot(a, b@);\n"}},
    {B::Normalize2, {"", "vec2 result@ = lengthSquared < 1.17549435e-38 ? vec2(0.0) "
                         ": (v@ - result * dot(result, v@)) / sqrt(lengthSquared);\n"}},
    {B::Rotate2, {"", "vec2 result@ = vec2(v@.x * c - v@.y * s, v@.x * s + v@.y * c) + angle@ * vec2(-result.y, result.x);\n"}},
    {B::Length3, {"", "float result@ = result > 0.0 ? dot(v, v@) / result : 0.0;\n"}},
    {B::Dot3, {"", "float result@ = dot(a@, b) + dot(a, b@);\n"}},
    // The shaping functions' steps, smoothness, bias and gain count as
    // constants: only their value carries a derivative through.
    {B::Terrace, {"float terraceRatio = (scaled - level - (1.0 - width)) / width;\n",
                  "float rise@ = (width < 1.17549435e-38 || !(terraceRatio > 0.0 && terraceRatio < 1.0)) ? 0.0 "
                  ": value@ * steps / width;\n"
                  "float result@ = steps < 1.17549435e-38 ? value@ : 6.0 * rise * (1.0 - rise) * rise@ / steps;\n"}},
    {B::Remap, {"", "float range@ = inmax@ - inmin@;\n"
                    "float t@ = abs(range) < 1.17549435e-38 ? 0.0 : ((value@ - inmin@) - t * range@) / range;\n"
                    "float result@ = outmin@ + t@ * (outmax - outmin) + t * (outmax@ - outmin@);\n"}},
    {B::Bias, {"", "float t@ = (value > 0.0 && value < 1.0) ? value@ : 0.0;\n"
                   "float denominator@ = -(1.0 - 2.0 * b) * t@;\n"
                   "float result@ = denominator < 1.17549435e-38 ? t@ "
                   ": (t@ * b - result * denominator@) / denominator;\n"}},
    {B::Gain, {"", "float t@ = (value > 0.0 && value < 1.0) ? value@ : 0.0;\n"
                   "float x@ = lower ? 2.0 * t@ : -2.0 * t@;\n"
                   "float denominator@ = -(1.0 - 2.0 * b) * x@;\n"
                   "float biased@ = denominator < 1.17549435e-38 ? x@ "
                   ": (x@ * b - biased * denominator@) / denominator;\n"
                   "float result@ = lower ? 0.5 * biased@ : -0.5 * biased@;\n"}},
    // Column 2: the distances' derivatives along the jitter.
    {B::Cellular2, {"mat3x2 distanceGradients = orv_id_gradient_cellular2d(pos, jitter, seed);\n",
                    "float f1@ = dot(distanceGradients[0], pos@) + distanceGradients[2].x * jitter@;\n"
                    "float f2@ = dot(distanceGradients[1], pos@) + distanceGradients[2].y * jitter@;\n"},
     P::Cellular2dGradient},
    {B::Noise3, {"vec3 noiseGradient = orv_id_gradient_snoise3d(pos, seed);\n", "float result@ = dot(noiseGradient, pos@);\n"},
     P::Simplex3dGradient},
    {B::Billow2, {"vec2 noiseGradient = orv_id_gradient_billow2d(pos, octaves, lacunarity, gain, seed);\n",
                  "float result@ = dot(noiseGradient, pos@);\n"},
     P::Billow2dGradient},
    {B::Turbulence2, {"vec2 noiseGradient = orv_id_gradient_turbulence2d(pos, octaves, lacunarity, gain, seed);\n",
                      "float result@ = dot(noiseGradient, pos@);\n"},
     P::Turbulence2dGradient},
    // Columns 0 and 1: the Jacobian along the position; 2: the shift, which
    // the amount scales.
    {B::Warp2, {"mat3x2 warpJacobian = orv_id_gradient_warp2d(pos, octaves, lacunarity, gain, amount, seed);\n",
                "vec2 result@ = mat2(warpJacobian[0], warpJacobian[1]) * pos@ + amount@ * warpJacobian[2];\n"},
     P::Warp2dGradient},
    {B::ErodedFbm2,
     {"vec2 noiseGradient = orv_id_gradient_erodedfbm2d(pos, octaves, lacunarity, gain, strength, seed);\n",
      "float result@ = dot(noiseGradient, pos@);\n"},
     P::ErodedFbm2dGradient},
}};

// Needed because a std::array accepts fewer rows than its size and fills up the rest: a built-in
// added without a rule would compile and have an empty one. Such a filled row carries the identity
// of value 0, which does not match its place at the end of the table, so the check fails.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kDerivatives.size(); ++index) {
        // Abs stands in row 5 and Min in row 6. Were the two rows swapped, row 5 would hold Min,
        // whose index is 6, and the build would stop here.
        if (builtinIndex(kDerivatives[index].identity) != index)
            return false;
    }
    return true;
}

// Lookup is by position alone, so a shifted row would give a built-in its neighbour's rule and
// only the finished shader would show it. The Sin rule, for one, reads `turns`, a local that the
// Sin body declares and the Abs body does not. The check covers the order, not those names:
// whoever renames a local in a body, such as `magnitude` in Pow or `range` in Remap, must rename
// it in the rule too.
static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its derivative rule, row i for the built-in of index i");

// A rule that calls the library does so in its first line, after " = ".
constexpr bool callsPartsInFirstLine()
{
    for (const GlslDerivative& derivative : kDerivatives) {
        // Only `once` is looked at, since the per-axis texts work on the result of the library
        // call and make none themselves. A library call added to a per-axis text would get no
        // prefix.
        const std::string_view once = derivative.rule.once;
        // When the text has no line end, find gives npos and substr then takes the whole text, so
        // a rule of a single unended line is still checked.
        const std::string_view first = once.substr(0, once.find('\n'));
        // In the Noise2 row the first line starts "vec2 noiseGradient = orv_id_gradient_", so the
        // match is at 18 and the row passes. A row that names a part but has an empty `once` finds
        // nothing and fails. Rows without a part, such as Clamp with its three lines of plain
        // GLSL, pass whatever their text says.
        if (derivative.part && first.find(" = orv_id_") == std::string_view::npos)
            return false;
    }
    return true;
}

// GlslGenerator prefixes the `once` text of exactly the rows that have a part, and relies on this
// form to find the name. A call on a later line would keep its plain name while the shader's
// library functions carry the prefix. A new gradient rule therefore has to make its call first and
// do any preparation in `perAxis`.
static_assert(callsPartsInFirstLine(), "the prefix goes after \" = \" of the first line");

} // namespace

// The rules reuse the body's result where that saves work. For Div1 with lhs 6 and rhs 2 the body
// has result 3; with lhs@ 1 and rhs@ 0.5 the rule gives (1 - 3 * 0.5) / 2 = -0.25. Where the body
// falls back to a fixed value the rule gives 0 instead of dividing: so Div1 for an rhs near 0, and
// Sqrt for a source of 0 or less. On a tie Min and Max take the second operand's derivative, as
// neither a < b nor a > b holds.
const GlslDerivative& getGlslDerivative(BuiltinType type)
{
    // The row has static storage, so views of its texts stay good for the whole run. As an example
    // of the two texts at work, Smoothstep with edges 0 and 2, value 0.5, value@ 1 and constant
    // edges has smoothRatio 0.25 from `once`; `perAxis` then gives smoothRatio@ 0.5 and result@ 6
    // * 0.25 * 0.75 * 0.5 = 0.5625. At or beyond either edge result@ is 0.
    return kDerivatives[builtinIndex(type)];
}

} // namespace orv::glsl
