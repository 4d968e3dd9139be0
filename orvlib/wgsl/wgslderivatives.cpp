/*
 * Holds, for each built-in, the WGSL text that computes the derivatives of its outputs, and hands
 * out the rule for a given one. A rule is two texts: the first has what both axes share, the
 * second has "@" behind a variable's name where its derivative along one axis is meant. The texts
 * use the variables of the built-in's WGSL body, so a name changed there has to be changed here.
 * Checks at compile time hold the table to the order of the built-ins, and its library calls to a
 * form that has a place for the prefix.
 */
#include "wgsl/wgslderivatives.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace orv::wgsl {

namespace {

using B = BuiltinType;
using P = LibraryPart;

// The third value of a row, named so that the table can be read without counting fields. It marks
// a rule whose first text calls a library function by its unprefixed name. The mark is separate
// from the part that may follow it: Sin and Cos call cosine and sine and name no part, while
// Noise2 calls a function of SimplexPortableGradient and names that part. A new row with a library
// call needs the mark in either case.
constexpr bool kCallsLibrary = true;

// The GLSL back end's rules in WGSL, over the variables of the WGSL bodies:
// select(f, t, c) for c ? t : f, x != x for isnan(x) (WGSL has none), and the
// library's sine and cosine where the bodies call them. The derivative of a
// value is that of the operand that its comparison returns, by the
// comparisons of the CPU's min and max: min(a, b) is a when a < b or b is
// NaN, max(a, b) a when a > b or b is NaN, clamp min(max(...)). Flat
// functions (step, floor, ceil, sign) have 0; the text that stands in for
// what the languages leave undefined takes the derivative of the branch it
// takes. Of the noise functions' inputs, the position, cellular2's jitter and
// warp2's amount carry derivatives into their results; the seed and the
// fractal loops' parameters do not.
constexpr std::array<WgslDerivative, kBuiltinTypeCount> kDerivatives = {{
    {B::Constant1, {"", ""}},
    {B::Add1, {"", "var result@: f32 = lhs@ + rhs@;\n"}},
    {B::Sub1, {"", "var result@: f32 = lhs@ - rhs@;\n"}},
    {B::Mul1, {"", "var result@: f32 = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Mod, {"", "var result@: f32 = dividend@ - divisor@ * floor(dividend / divisor);\n"}},
    {B::Abs, {"", "var result@: f32 = select(source@, -source@, source < 0.0);\n"}},
    {B::Min, {"", "var result@: f32 = select(b@, a@, a < b || b != b);\n"}},
    {B::Max, {"", "var result@: f32 = select(b@, a@, a > b || b != b);\n"}},
    {B::Clamp, {"var clampAbove: bool = x > min || min != min;\n"
                "var clampLow: f32 = select(min, x, clampAbove);\n"
                "var clampBelow: bool = clampLow < max || max != max;\n",
                "var result@: f32 = select(max@, select(min@, x@, clampAbove), clampBelow);\n"}},
    {B::Step, {"", "var result@: f32 = 0.0;\n"}},
    {B::Smoothstep, {"var smoothRatio: f32 = (value - minedge) / (maxedge - minedge);\n"
                     "var smoothT: f32 = clamp(smoothRatio, 0.0, 1.0);\n",
                     "var smoothRatio@: f32 = ((value@ - minedge@) - smoothRatio * (maxedge@ - minedge@)) "
                     "/ (maxedge - minedge);\n"
                     "var result@: f32 = select(0.0, 6.0 * smoothT * (1.0 - smoothT) * smoothRatio@, "
                     "smoothT > 0.0 && smoothT < 1.0);\n"}},
    {B::Mix, {"", "var result@: f32 = x@ * (1.0 - a) - x * a@ + y@ * a + y * a@;\n"}},
    {B::Constant2, {"", ""}},
    {B::Add2, {"", "var result@: vec2<f32> = lhs@ + rhs@;\n"}},
    {B::Sub2, {"", "var result@: vec2<f32> = lhs@ - rhs@;\n"}},
    {B::Mul2, {"", "var result@: vec2<f32> = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Scale2, {"", "var result@: vec2<f32> = scalar@ * v + scalar * v@;\n"}},
    {B::Demux2, {"", "var x@: f32 = m@.x;\nvar y@: f32 = m@.y;\n"}},
    {B::Mux2, {"", "var m@: vec2<f32> = vec2<f32>(x@, y@);\n"}},
    {B::Noise2, {"var noiseGradient: vec2<f32> = orv_id_gradient_snoise_portable(pos, seed).xy;\n",
                 "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::SimplexPortableGradient},
    {B::Fbm2, {"var noiseGradient: vec2<f32> = orv_id_gradient_fbm2d(pos, octaves, lacunarity, gain, seed);\n",
               "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::Fbm2dGradient},
    {B::RidgedMultifractal,
     {"var noiseGradient: vec2<f32> = orv_id_gradient_ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, "
      "seed);\n",
      "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::RidgedMultifractalGradient},
    {B::HybridMultifractal,
     {"var noiseGradient: vec2<f32> = orv_id_gradient_hybridmultifractal(pos, octaves, lacunarity, h, offset, "
      "seed);\n",
      "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::HybridMultifractalGradient},
    {B::Constant3, {"", ""}},
    {B::Demux3, {"", "var x@: f32 = m@.x;\nvar y@: f32 = m@.y;\nvar z@: f32 = m@.z;\n"}},
    {B::Mux3, {"", "var m@: vec3<f32> = vec3<f32>(x@, y@, z@);\n"}},
    {B::Scale3, {"", "var result@: vec3<f32> = scalar@ * v + scalar * v@;\n"}},
    {B::Constant4, {"", ""}},
    {B::Demux4, {"", "var x@: f32 = m@.x;\nvar y@: f32 = m@.y;\nvar z@: f32 = m@.z;\nvar w@: f32 = m@.w;\n"}},
    {B::Mux4, {"", "var m@: vec4<f32> = vec4<f32>(x@, y@, z@, w@);\n"}},
    {B::Scale4, {"", "var result@: vec4<f32> = scalar@ * v + scalar * v@;\n"}},
    {B::Add3, {"", "var result@: vec3<f32> = lhs@ + rhs@;\n"}},
    {B::Sub3, {"", "var result@: vec3<f32> = lhs@ - rhs@;\n"}},
    {B::Mul3, {"", "var result@: vec3<f32> = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Add4, {"", "var result@: vec4<f32> = lhs@ + rhs@;\n"}},
    {B::Sub4, {"", "var result@: vec4<f32> = lhs@ - rhs@;\n"}},
    {B::Mul4, {"", "var result@: vec4<f32> = lhs@ * rhs + lhs * rhs@;\n"}},
    {B::Div1, {"", "var result@: f32 = select((lhs@ - result * rhs@) / rhs, 0.0, abs(rhs) < 1.17549435e-38);\n"}},
    {B::Div2,
     {"", "var result@: vec2<f32> = vec2<f32>(\n"
          "    select((lhs@.x - result.x * rhs@.x) / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
          "    select((lhs@.y - result.y * rhs@.y) / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38));\n"}},
    {B::Div3,
     {"", "var result@: vec3<f32> = vec3<f32>(\n"
          "    select((lhs@.x - result.x * rhs@.x) / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
          "    select((lhs@.y - result.y * rhs@.y) / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38),\n"
          "    select((lhs@.z - result.z * rhs@.z) / rhs.z, 0.0, abs(rhs.z) < 1.17549435e-38));\n"}},
    {B::Div4,
     {"", "var result@: vec4<f32> = vec4<f32>(\n"
          "    select((lhs@.x - result.x * rhs@.x) / rhs.x, 0.0, abs(rhs.x) < 1.17549435e-38),\n"
          "    select((lhs@.y - result.y * rhs@.y) / rhs.y, 0.0, abs(rhs.y) < 1.17549435e-38),\n"
          "    select((lhs@.z - result.z * rhs@.z) / rhs.z, 0.0, abs(rhs.z) < 1.17549435e-38),\n"
          "    select((lhs@.w - result.w * rhs@.w) / rhs.w, 0.0, abs(rhs.w) < 1.17549435e-38));\n"}},
    // d(m^e) = m^e (e dm / m + de log m).
    {B::Pow, {"", "var magnitude@: f32 = select(base@, -base@, base < 0.0);\n"
                  "var power@: f32 = select(power * (exponent * magnitude@ / magnitude + exponent@ * log(magnitude)), "
                  "0.0, magnitude < 1.17549435e-38);\n"
                  "var result@: f32 = select(select(power@, -power@, base < 0.0), 0.0, "
                  "magnitude < 1.17549435e-38);\n"}},
    {B::Sqrt, {"", "var result@: f32 = select(0.0, 0.5 * source@ / result, result > 0.0);\n"}},
    {B::Exp, {"", "var result@: f32 = result * source@;\n"}},
    {B::Log, {"", "var result@: f32 = select(0.0, source@ / source, source > 1.17549435e-38);\n"}},
    // The library's functions, which take the turns off as the bodies do.
    {B::Sin, {"var sineSlope: f32 = cosine(source);\n", "var result@: f32 = sineSlope * source@;\n"},
     kCallsLibrary},
    {B::Cos, {"var cosineSlope: f32 = sine(source);\n", "var result@: f32 = -cosineSlope * source@;\n"},
     kCallsLibrary},
    {B::Floor, {"", "var result@: f32 = 0.0;\n"}},
    {B::Ceil, {"", "var result@: f32 = 0.0;\n"}},
    {B::Fract, {"", "var result@: f32 = source@;\n"}},
    {B::Sign, {"", "var result@: f32 = 0.0;\n"}},
    {B::Negate, {"", "var result@: f32 = -source@;\n"}},
    {B::Length2, {"", "var result@: f32 = select(0.0, dot(v, v@) / result, result > 0.0);\n"}},
    {B::Distance2, {"", "var result@: f32 = select(0.0, dot(a - b, a@ - b@) / result, result > 0.0);\n"}},
    {B::Dot2, {"", "var result@: f32 = dot(a@, b) + dot(a, b@);\n"}},
    {B::Normalize2, {"", "var result@: vec2<f32> = select((v@ - result * dot(result, v@)) / sqrt(lengthSquared), "
                         "vec2<f32>(0.0), lengthSquared < 1.17549435e-38);\n"}},
    {B::Rotate2, {"", "var result@: vec2<f32> = vec2<f32>(v@.x * c - v@.y * s, v@.x * s + v@.y * c) "
                      "+ angle@ * vec2<f32>(-result.y, result.x);\n"}},
    {B::Length3, {"", "var result@: f32 = select(0.0, dot(v, v@) / result, result > 0.0);\n"}},
    {B::Dot3, {"", "var result@: f32 = dot(a@, b) + dot(a, b@);\n"}},
    // The shaping functions' steps, smoothness, bias and gain count as
    // constants: only their value carries a derivative through.
    {B::Terrace, {"var terraceRatio: f32 = (scaled - level - (1.0 - width)) / width;\n",
                  "var rise@: f32 = select(value@ * steps / width, 0.0, "
                  "width < 1.17549435e-38 || !(terraceRatio > 0.0 && terraceRatio < 1.0));\n"
                  "var result@: f32 = select(6.0 * rise * (1.0 - rise) * rise@ / steps, value@, "
                  "steps < 1.17549435e-38);\n"}},
    {B::Remap, {"", "var range@: f32 = inmax@ - inmin@;\n"
                    "var t@: f32 = select(((value@ - inmin@) - t * range@) / range, 0.0, "
                    "abs(range) < 1.17549435e-38);\n"
                    "var result@: f32 = outmin@ + t@ * (outmax - outmin) + t * (outmax@ - outmin@);\n"}},
    {B::Bias, {"", "var t@: f32 = select(0.0, value@, value > 0.0 && value < 1.0);\n"
                   "var denominator@: f32 = -(1.0 - 2.0 * b) * t@;\n"
                   "var result@: f32 = select((t@ * b - result * denominator@) / denominator, t@, "
                   "denominator < 1.17549435e-38);\n"}},
    {B::Gain, {"", "var t@: f32 = select(0.0, value@, value > 0.0 && value < 1.0);\n"
                   "var x@: f32 = select(-2.0 * t@, 2.0 * t@, lower);\n"
                   "var denominator@: f32 = -(1.0 - 2.0 * b) * x@;\n"
                   "var biased@: f32 = select((x@ * b - biased * denominator@) / denominator, x@, "
                   "denominator < 1.17549435e-38);\n"
                   "var result@: f32 = select(-0.5 * biased@, 0.5 * biased@, lower);\n"}},
    // Column 2: the distances' derivatives along the jitter.
    {B::Cellular2,
     {"var distanceGradients: mat3x2<f32> = orv_id_gradient_cellular2d(pos, jitter, seed);\n",
      "var f1@: f32 = dot(distanceGradients[0], pos@) + distanceGradients[2].x * jitter@;\n"
      "var f2@: f32 = dot(distanceGradients[1], pos@) + distanceGradients[2].y * jitter@;\n"},
     kCallsLibrary, P::Cellular2dGradient},
    {B::Noise3, {"var noiseGradient: vec3<f32> = orv_id_gradient_snoise3d(pos, seed);\n",
                 "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::Simplex3dGradient},
    {B::Billow2, {"var noiseGradient: vec2<f32> = orv_id_gradient_billow2d(pos, octaves, lacunarity, gain, seed);\n",
                  "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::Billow2dGradient},
    {B::Turbulence2,
     {"var noiseGradient: vec2<f32> = orv_id_gradient_turbulence2d(pos, octaves, lacunarity, gain, seed);\n",
      "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::Turbulence2dGradient},
    // Columns 0 and 1: the Jacobian along the position; 2: the shift, which
    // the amount scales.
    {B::Warp2,
     {"var warpJacobian: mat3x2<f32> = orv_id_gradient_warp2d(pos, octaves, lacunarity, gain, amount, seed);\n",
      "var result@: vec2<f32> = mat2x2<f32>(warpJacobian[0], warpJacobian[1]) * pos@ + amount@ * warpJacobian[2];\n"},
     kCallsLibrary, P::Warp2dGradient},
    {B::ErodedFbm2,
     {"var noiseGradient: vec2<f32> = orv_id_gradient_erodedfbm2d(pos, octaves, lacunarity, gain, strength, "
      "seed);\n",
      "var result@: f32 = dot(noiseGradient, pos@);\n"},
     kCallsLibrary, P::ErodedFbm2dGradient},
}};

// Compares the built-in that each row names with the row's position. The array's type fixes the
// number of elements but not their order, and it would also accept too few rows and fill the end
// with default values. A row left out or swapped is found here: without the one for Sub1 at index
// 2, Mul1, whose index is 3, would stand at 2.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kDerivatives.size(); ++index) {
        // One row out of place is enough to fail. In a table that passes, no built-in occurs
        // twice, since both rows would need the same index.
        if (builtinIndex(kDerivatives[index].identity) != index)
            return false;
    }
    return true;
}

// getWgslDerivative picks a row by index and does not look at its identity. A built-in added in
// the middle of the enumeration would otherwise take its neighbour's derivative; with this check
// the build stops until a row stands at the same place.
static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its WGSL derivative rule, row i for the built-in of index i");

// A rule that calls the library does so in its first line, after " = ".
constexpr bool callsLibraryInFirstLine()
{
    // Holds every row to two conditions: a marked library call has a place for the prefix, and a
    // library part is named only together with the mark. Rows without either, such as Add1, pass
    // both.
    for (const WgslDerivative& derivative : kDerivatives) {
        // Only the shared text is examined. The calls stand there so that both axes use one result
        // instead of evaluating the same noise gradient twice.
        const std::string_view once = derivative.rule.once;
        // Without a line break, find returns npos and substr takes the whole text; an empty text
        // gives an empty line. A row that is marked but has no shared text therefore fails the
        // next test.
        const std::string_view first = once.substr(0, once.find('\n'));
        // The first line for Sin is "var sineSlope: f32 = cosine(source);", and a prefix "n_" put
        // after " = " makes it call n_cosine. A call on a later line would keep its bare name, and
        // in "2.0 * cosine(source)" the prefix would land in front of the number. The test sees
        // only the marker, so whoever adds a row has to put the function's name directly behind
        // it.
        if (derivative.callsLibrary && first.find(" = ") == std::string_view::npos)
            return false;
        // The reverse is allowed, as Sin and Cos show. A part without the mark would bring a
        // function into the library whose call gets no prefix, so the two names would differ as
        // soon as the prefix is not empty.
        if (derivative.part && !derivative.callsLibrary)
            return false;
    }
    return true;
}

// The code that inserts the prefix relies on the same marker, so it cannot be changed in this
// check alone.
static_assert(callsLibraryInFirstLine(), "the prefix goes after \" = \" of the first line");

} // namespace

// The rule's text belongs after the body, since many rules reuse the body's result. For Div1 with
// lhs = 6, rhs = 2 and both derivatives 1, result is 3 and result@ is (1 - 3 * 1) / 2 = -1, as the
// quotient rule gives. For an rhs closer to zero than 1.17549435e-38 the derivative is 0: select
// is no branch, so the quotient is still written as an operand, but its value is dropped.
const WgslDerivative& getWgslDerivative(BuiltinType type)
{
    // Precondition: the type is one of the built-ins, whose indices the first check has matched
    // with the rows. The reference is to the table itself, so it stays valid as long as the
    // program runs.
    return kDerivatives[builtinIndex(type)];
}

} // namespace orv::wgsl
