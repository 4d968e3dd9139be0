// Built once per instruction set beside blockrunner.cpp, with ORV_CPU_ISA
// naming the namespace of that build: see orvlib/cpu/CMakeLists.txt.
//
// One point at a time. A block spreads its points over the lanes of a vector;
// a single point has none to spread, so the noise calls of its fractals'
// octaves (and of the neighbouring noises that do not read one another) take
// the lanes instead: each lane computes the noise at its own octave's
// position, as the block loops compute it for one point, and each operation
// then adds its octaves up in its loop's order. The heights are the block
// loops' bit for bit: the same functions on the same floats, in the same
// order.

#include "cpu/blockrunner.h"
#include "cpu/noise.h"
#include "cpu/pointprogram.h"
#include "cpu/pointwise.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace orv::cpu::ORV_CPU_ISA {

namespace {

// The lanes of one vector of this instruction set: each loop below runs
// whole vectors.
#if defined(__AVX512F__)
constexpr std::uint32_t kLaneWidth = 16;
#elif defined(__AVX__)
constexpr std::uint32_t kLaneWidth = 8;
#else
constexpr std::uint32_t kLaneWidth = 4;
#endif
static_assert(kMaxGroupLanes % kLaneWidth == 0, "a group fills whole vectors");

struct LaneInputs {
    alignas(64) float x[kMaxGroupLanes];
    alignas(64) float y[kMaxGroupLanes];
    alignas(64) float seed[kMaxGroupLanes];
};

// What the lanes compute: the noise; its slope (Slope) or the gradient
// functions' derivative (Gradient and Hessian) in dx, dy; the portable noise
// (Gradient and Hessian); the height's slope and the second derivatives
// (Hessian).
struct LaneResults {
    alignas(64) float value[kMaxGroupLanes];
    alignas(64) float dx[kMaxGroupLanes];
    alignas(64) float dy[kMaxGroupLanes];
    alignas(64) float portable[kMaxGroupLanes];
    alignas(64) float slopeX[kMaxGroupLanes];
    alignas(64) float slopeY[kMaxGroupLanes];
    alignas(64) float xx[kMaxGroupLanes];
    alignas(64) float xy[kMaxGroupLanes];
    alignas(64) float yy[kMaxGroupLanes];
};

// The lane loops stay functions of their own with restrict parameters, as
// the block loops do, so that they vectorise; each runs `count` lanes, a
// whole number of vectors.
#define ORV_LANE_FUNCTION __attribute__((noinline))
ORV_LANE_FUNCTION void valueLanes(const float* __restrict x, const float* __restrict y,
                                  const float* __restrict seed, float* __restrict value, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        value[j] = snoise(x[j], y[j], seed[j]);
}

ORV_LANE_FUNCTION void slopeLanes(const float* __restrict x, const float* __restrict y,
                                  const float* __restrict seed, float* __restrict value, float* __restrict dx,
                                  float* __restrict dy, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseSlope(x[j], y[j], seed[j], d);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}

ORV_LANE_FUNCTION void gradientLanes(const float* __restrict x, const float* __restrict y,
                                     const float* __restrict seed, float* __restrict value, float* __restrict dx,
                                     float* __restrict dy, float* __restrict portable, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseGradient(x[j], y[j], seed[j], d, portable + j);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}

ORV_LANE_FUNCTION void hessianLanes(const float* __restrict x, const float* __restrict y,
                                    const float* __restrict seed, LaneResults* __restrict r, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float slope[2];
        float d[2];
        float h[3];
        r->value[j] = snoiseHessian(x[j], y[j], seed[j], slope, d, h, r->portable + j);
        r->slopeX[j] = slope[0];
        r->slopeY[j] = slope[1];
        r->dx[j] = d[0];
        r->dy[j] = d[1];
        r->xx[j] = h[0];
        r->xy[j] = h[1];
        r->yy[j] = h[2];
    }
}

// The same where the group's operations share the point's position: each
// lane's position is the point's, unscaled or times the lane's frequency, as
// fillLanes puts it, computed in the loop.
ORV_CPU_INLINE float lanePosition(float position, float unscaled, float frequency)
{
    return unscaled != 0.0f ? position : position * frequency;
}

// snoise as the block loops compute it, in its three stages, the hashes by
// the fused integer arithmetic with `integerCells` (the lane's coordinates
// are within kIntegerHashCoordinateLimit) and `integerSeeds` (its seed is an
// integer within kIntegerHashSeedLimit): the permutations are the longest
// chain of a lane's noise.
template <bool integerCells, bool integerSeeds>
ORV_CPU_INLINE float laneNoise(float vx, float vy, float seed)
{
    const detail::SimplexCell cell = detail::simplex2dCell<integerCells>(vx, vy);
    return detail::simplex2dCellValue(detail::seedSimplexCell<integerCells && integerSeeds>(cell, seed));
}

template <bool integerCells, bool integerSeeds>
ORV_LANE_FUNCTION void sharedValueLanes(float x, float y, const float* __restrict frequency,
                                        const float* __restrict unscaled, const float* __restrict seed,
                                        float* __restrict value, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        value[j] = laneNoise<integerCells, integerSeeds>(lanePosition(x, unscaled[j], frequency[j]),
                                                         lanePosition(y, unscaled[j], frequency[j]), seed[j]);
}

ORV_LANE_FUNCTION void sharedSlopeLanes(float x, float y, const float* __restrict frequency,
                                        const float* __restrict unscaled, const float* __restrict seed,
                                        float* __restrict value, float* __restrict dx, float* __restrict dy,
                                        std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseSlope(lanePosition(x, unscaled[j], frequency[j]), lanePosition(y, unscaled[j], frequency[j]),
                               seed[j], d);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}

ORV_LANE_FUNCTION void sharedGradientLanes(float x, float y, const float* __restrict frequency,
                                           const float* __restrict unscaled, const float* __restrict seed,
                                           float* __restrict value, float* __restrict dx, float* __restrict dy,
                                           float* __restrict portable, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseGradient(lanePosition(x, unscaled[j], frequency[j]),
                                  lanePosition(y, unscaled[j], frequency[j]), seed[j], d, portable + j);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}

ORV_LANE_FUNCTION void sharedHessianLanes(float x, float y, const float* __restrict frequency,
                                          const float* __restrict unscaled, const float* __restrict seed,
                                          LaneResults* __restrict r, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float slope[2];
        float d[2];
        float h[3];
        r->value[j] = snoiseHessian(lanePosition(x, unscaled[j], frequency[j]),
                                    lanePosition(y, unscaled[j], frequency[j]), seed[j], slope, d, h,
                                    r->portable + j);
        r->slopeX[j] = slope[0];
        r->slopeY[j] = slope[1];
        r->dx[j] = d[0];
        r->dy[j] = d[1];
        r->xx[j] = h[0];
        r->xy[j] = h[1];
        r->yy[j] = h[2];
    }
}

#if defined(__AVX512F__) && !defined(__clang__)
// A group of a few lanes, such as one fractal of up to 8 octaves, computed in
// 256-bit vectors: a 512-bit operation takes some processors (AMD's) twice as
// long, and the other half of the lanes would go unused. (GCC's attribute;
// clang keeps to the build's width.)
#define ORV_NARROW_LANES 1
constexpr std::uint32_t kNarrowLaneWidth = 8;

template <bool integerCells, bool integerSeeds>
__attribute__((noinline, target("prefer-vector-width=256"))) void
narrowValueLanes(float x, float y, const float* __restrict frequency, const float* __restrict unscaled,
                 const float* __restrict seed, float* __restrict value, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        value[j] = laneNoise<integerCells, integerSeeds>(lanePosition(x, unscaled[j], frequency[j]),
                                                         lanePosition(y, unscaled[j], frequency[j]), seed[j]);
}

__attribute__((noinline, target("prefer-vector-width=256"))) void
narrowGradientLanes(float x, float y, const float* __restrict frequency, const float* __restrict unscaled,
                    const float* __restrict seed, float* __restrict value, float* __restrict dx,
                    float* __restrict dy, float* __restrict portable, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseGradient(lanePosition(x, unscaled[j], frequency[j]),
                                  lanePosition(y, unscaled[j], frequency[j]), seed[j], d, portable + j);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}
#endif

ORV_CPU_INLINE float read(const Operand& operand, const float* constants, const float* slots)
{
    return operand.isConstant ? constants[operand.index] : slots[operand.index];
}

// One lane operation's view of its group: its arguments and its octaves.
struct Octaves {
    const float* a;
    std::uint32_t count;
    std::uint32_t lane;
    const float* frequency;
    const float* amplitude;
    const float* exponent;
};

// Puts the positions and seeds of `o`'s octaves into its lanes: the fbm
// loops' x * frequency, the multifractals' first octave at x itself, warp2d's
// y component at an offset with the next seed.
void fillLanes(const Operation& operation, const float* a, const LaneOperation& o, const float* frequency,
               LaneInputs& in)
{
    const OpCode code = operation.code;
    float x = a[0];
    float y = a[1];
    float seed = a[operation.argumentCount - 1];
    if (code == OpCode::WarpY) {
        x = x + kWarpOffsetX;
        y = y + kWarpOffsetY;
        seed = seed + 1.0f;
    }
    float* __restrict lanesX = in.x + o.firstLane;
    float* __restrict lanesY = in.y + o.firstLane;
    float* __restrict lanesSeed = in.seed + o.firstLane;
    for (std::uint32_t k = 0; k < o.octaves; ++k) {
        lanesX[k] = x * frequency[k];
        lanesY[k] = y * frequency[k];
        lanesSeed[k] = seed;
    }
    // The noises and the multifractals' first octaves take the position
    // itself, not its product with 1.
    const bool firstAtPosition = code == OpCode::Noise || code == OpCode::NoiseGradient ||
                                 code == OpCode::RidgedMultifractal || code == OpCode::HybridMultifractal ||
                                 code == OpCode::RidgedMultifractalGradient ||
                                 code == OpCode::HybridMultifractalGradient;
    if (firstAtPosition && o.octaves > 0) {
        lanesX[0] = x;
        lanesY[0] = y;
    }
}

template <OctaveShape shape>
float sumOctaves(const Octaves& o, const float* value)
{
    float sum = 0.0f;
    for (std::uint32_t k = 0; k < o.count; ++k)
        sum += shapeOctave<shape>(value[o.lane + k]) * o.amplitude[k];
    return sum;
}

float ridged(const Octaves& o, const float* value)
{
    const float offset = o.a[5];
    const float gain = o.a[6];
    float s = std::fabs(value[o.lane]);
    s = offset - s;
    s *= s;
    float signal = s;
    float out = s;
    float weight = 1.0f;
    // The loop ends for good the first time the weight is 0.001 or less.
    for (std::uint32_t k = 1; k < o.count && weight > 0.001f; ++k) {
        float w = glsl::clamp(signal * gain, 0.0f, 1.0f);
        s = std::fabs(value[o.lane + k]);
        s = offset - s;
        s *= s;
        s *= w;
        out = out + s * o.exponent[k];
        w *= s;
        signal = s;
        weight = w;
    }
    return out;
}

float hybrid(const Octaves& o, const float* value)
{
    const float offset = o.a[5];
    const float first = value[o.lane] + offset;
    float out = first;
    float weight = first;
    for (std::uint32_t k = 1; k < o.count; ++k) {
        const float w = glsl::min(weight, 1.0f);
        const float s = (value[o.lane + k] + offset) * o.exponent[k];
        out += w * s;
        weight = w * s;
    }
    return out;
}

float eroded(const Octaves& o, const LaneResults& r)
{
    const float damping = erosionDamping(o.a[5]);
    float sum = 0.0f;
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    for (std::uint32_t k = 0; k < o.count; ++k) {
        const std::uint32_t j = o.lane + k;
        slopeX += r.dx[j];
        slopeY += r.dy[j];
        sum = addOctave(sum, erodedOctave(r.value[j], o.amplitude[k], damping, slopeX, slopeY));
    }
    return sum;
}

// The gradients below follow the block loops: the height by snoise, the
// derivatives by the portable noise that the shader's gradient functions
// weigh, the multifractals each with a chain of its own.
template <OctaveShape shape>
void sumOctaveGradients(const Octaves& o, const LaneResults& r, float* results)
{
    float sum = 0.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (std::uint32_t k = 0; k < o.count; ++k) {
        const std::uint32_t j = o.lane + k;
        sum += shapeOctave<shape>(r.value[j]) * o.amplitude[k];
        sumX += shapeOctaveDerivative<shape>(r.portable[j], r.dx[j], o.amplitude[k], o.frequency[k]);
        sumY += shapeOctaveDerivative<shape>(r.portable[j], r.dy[j], o.amplitude[k], o.frequency[k]);
    }
    results[0] = sum;
    results[1] = sumX;
    results[2] = sumY;
}

void ridgedGradient(const Octaves& o, const LaneResults& r, float* results)
{
    const float offset = o.a[5];
    const float gain = o.a[6];
    const float n0 = r.value[o.lane];
    const float p0 = r.portable[o.lane];
    const float ridge0 = offset - std::fabs(n0);
    float signal = ridge0 * ridge0;
    const float portableRidge0 = offset - std::fabs(p0);
    float signal1 = portableRidge0 * portableRidge0;
    float signalX = 2.0f * portableRidge0 * -absDerivative(p0, r.dx[o.lane]);
    float signalY = 2.0f * portableRidge0 * -absDerivative(p0, r.dy[o.lane]);
    float out = signal;
    float outX = signalX;
    float outY = signalY;
    float weight = 1.0f;
    float weight1 = 1.0f;
    bool running = true;
    bool running1 = true;
    for (std::uint32_t k = 1; k < o.count; ++k) {
        running = running & (weight > 0.001f);
        running1 = running1 & (weight1 > 0.001f);
        if (!(running | running1))
            break;
        const std::uint32_t j = o.lane + k;
        const float frequency = o.frequency[k];
        const float exponent = o.exponent[k];
        const float n = r.value[j];
        const float n1 = r.portable[j];
        float w = glsl::clamp(signal * gain, 0.0f, 1.0f);
        const float ridge = offset - std::fabs(n);
        const float s = (ridge * ridge) * w;
        const float sum = out + s * exponent;
        w *= s;
        const float scaled = signal1 * gain;
        float w1 = glsl::clamp(scaled, 0.0f, 1.0f);
        const float wX = unitClampDerivative(scaled, signalX * gain);
        const float wY = unitClampDerivative(scaled, signalY * gain);
        const float ridge1 = offset - std::fabs(n1);
        const float squared = ridge1 * ridge1;
        const float squaredX = 2.0f * ridge1 * -absDerivative(n1, r.dx[j] * frequency);
        const float squaredY = 2.0f * ridge1 * -absDerivative(n1, r.dy[j] * frequency);
        const float s1 = squared * w1;
        const float sX = squaredX * w1 + squared * wX;
        const float sY = squaredY * w1 + squared * wY;
        const float sumX = outX + sX * exponent;
        const float sumY = outY + sY * exponent;
        w1 *= s1;
        out = running ? sum : out;
        signal = running ? s : signal;
        weight = running ? w : weight;
        outX = running1 ? sumX : outX;
        outY = running1 ? sumY : outY;
        signal1 = running1 ? s1 : signal1;
        signalX = running1 ? sX : signalX;
        signalY = running1 ? sY : signalY;
        weight1 = running1 ? w1 : weight1;
    }
    results[0] = out;
    results[1] = outX;
    results[2] = outY;
}

void hybridGradient(const Octaves& o, const LaneResults& r, float* results)
{
    const float offset = o.a[5];
    float out = r.value[o.lane] + offset;
    float weight = out;
    float weight1 = r.portable[o.lane] + offset;
    float outX = r.dx[o.lane];
    float weightX = outX;
    float outY = r.dy[o.lane];
    float weightY = outY;
    for (std::uint32_t k = 1; k < o.count; ++k) {
        const std::uint32_t j = o.lane + k;
        const float frequency = o.frequency[k];
        const float exponent = o.exponent[k];
        const float w = glsl::min(weight, 1.0f);
        const bool below = weight1 < 1.0f;
        const float w1 = glsl::min(weight1, 1.0f);
        const float wX = below ? weightX : 0.0f;
        const float wY = below ? weightY : 0.0f;
        const float s = (r.value[j] + offset) * exponent;
        const float s1 = (r.portable[j] + offset) * exponent;
        const float sX = r.dx[j] * (frequency * exponent);
        const float sY = r.dy[j] * (frequency * exponent);
        out += w * s;
        outX += wX * s1 + w1 * sX;
        outY += wY * s1 + w1 * sY;
        weight = w * s;
        weight1 = w1 * s1;
        weightX = wX * s1 + w1 * sX;
        weightY = wY * s1 + w1 * sY;
    }
    results[0] = out;
    results[1] = outX;
    results[2] = outY;
}

void erodedGradient(const Octaves& o, const LaneResults& r, float* results)
{
    const float damping = erosionDamping(o.a[5]);
    float value = 0.0f;
    float gradient[2] = {0.0f, 0.0f};
    float heightSlopeX = 0.0f;
    float heightSlopeY = 0.0f;
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    float jacobian[3] = {0.0f, 0.0f, 0.0f};
    for (std::uint32_t k = 0; k < o.count; ++k) {
        const std::uint32_t j = o.lane + k;
        const float frequency = o.frequency[k];
        const float d[2] = {r.dx[j], r.dy[j]};
        heightSlopeX = heightSlopeX + r.slopeX[j];
        heightSlopeY = heightSlopeY + r.slopeY[j];
        slopeX = slopeX + d[0];
        slopeY = slopeY + d[1];
        jacobian[0] = jacobian[0] + r.xx[j] * frequency;
        jacobian[1] = jacobian[1] + r.xy[j] * frequency;
        jacobian[2] = jacobian[2] + r.yy[j] * frequency;
        value = addOctave(value, erodedOctave(r.value[j], o.amplitude[k], damping, heightSlopeX, heightSlopeY));
        addErodedOctaveDerivative(r.portable[j], d, frequency, o.amplitude[k], damping, slopeX, slopeY, jacobian,
                                  gradient);
    }
    results[0] = value;
    results[1] = gradient[0];
    results[2] = gradient[1];
}

// What an operation of a value group gives from its octaves' noises.
ORV_CPU_INLINE float combineValues(OpCode code, const Octaves& o, const float* value)
{
    switch (code) {
    case OpCode::Noise:
        return value[o.lane];
    case OpCode::Fbm:
        return sumOctaves<OctaveShape::Plain>(o, value);
    case OpCode::Billow:
        return sumOctaves<OctaveShape::Billow>(o, value);
    case OpCode::Turbulence:
        return sumOctaves<OctaveShape::Turbulence>(o, value);
    case OpCode::WarpX:
        return o.a[0] + o.a[5] * sumOctaves<OctaveShape::Plain>(o, value);
    case OpCode::WarpY:
        return o.a[1] + o.a[5] * sumOctaves<OctaveShape::Plain>(o, value);
    case OpCode::RidgedMultifractal:
        return ridged(o, value);
    case OpCode::HybridMultifractal:
        return hybrid(o, value);
    default:
        // findLaneKind groups no other code as values.
        return 0.0f;
    }
}

// What operation `code` gives from its octaves' lanes, into results[0 ...].
void combine(OpCode code, const Octaves& o, const LaneResults& r, float* results)
{
    switch (code) {
    case OpCode::Noise:
    case OpCode::Fbm:
    case OpCode::Billow:
    case OpCode::Turbulence:
    case OpCode::WarpX:
    case OpCode::WarpY:
    case OpCode::RidgedMultifractal:
    case OpCode::HybridMultifractal:
        results[0] = combineValues(code, o, r.value);
        return;
    case OpCode::NoiseGradient:
        results[0] = r.value[o.lane];
        results[1] = r.dx[o.lane];
        results[2] = r.dy[o.lane];
        return;
    case OpCode::Eroded:
        results[0] = eroded(o, r);
        return;
    case OpCode::FbmGradient:
        return sumOctaveGradients<OctaveShape::Plain>(o, r, results);
    case OpCode::BillowGradient:
        return sumOctaveGradients<OctaveShape::Billow>(o, r, results);
    case OpCode::TurbulenceGradient:
        return sumOctaveGradients<OctaveShape::Turbulence>(o, r, results);
    case OpCode::RidgedMultifractalGradient:
        return ridgedGradient(o, r, results);
    case OpCode::HybridMultifractalGradient:
        return hybridGradient(o, r, results);
    case OpCode::ErodedGradient:
        return erodedGradient(o, r, results);
    default:
        // findLaneKind groups no other code.
        return;
    }
}

// Computes the lanes of `group` into `r`, `arguments` holding each
// operation's.
void computeLanes(const PointProgram& point, const LaneGroup& group, const float (*arguments)[kMaxArguments],
                  const float* slots, LaneResults& r)
{
    const std::uint32_t count = (group.lanes + kLaneWidth - 1) / kLaneWidth * kLaneWidth;
    if (group.sharesPosition) {
        const float* constants = point.getConstants().data();
        const float x = read(group.x, constants, slots);
        const float y = read(group.y, constants, slots);
        const float* frequency = group.laneFrequencies.data();
        const float* unscaled = group.laneUnscaled.data();
        const float* seed = group.laneSeeds.data();
#ifdef ORV_NARROW_LANES
        if (group.lanes <= kNarrowLaneWidth && group.kind == LaneKind::Gradient)
            return narrowGradientLanes(x, y, frequency, unscaled, seed, r.value, r.dx, r.dy, r.portable,
                                       kNarrowLaneWidth);
#endif
        switch (group.kind) {
        case LaneKind::Value:
            // runSharedValueGroup's.
            return;
        case LaneKind::Slope:
            return sharedSlopeLanes(x, y, frequency, unscaled, seed, r.value, r.dx, r.dy, count);
        case LaneKind::Gradient:
            return sharedGradientLanes(x, y, frequency, unscaled, seed, r.value, r.dx, r.dy, r.portable, count);
        case LaneKind::Hessian:
            return sharedHessianLanes(x, y, frequency, unscaled, seed, &r, count);
        }
        return;
    }
    LaneInputs in;
    for (std::size_t g = 0; g < group.operations.size(); ++g) {
        const LaneOperation& lanes = group.operations[g];
        fillLanes(point.getOperations()[lanes.operation], arguments[g], lanes,
                  point.getFrequencies() + lanes.firstOctave, in);
    }
    // The lanes past the group's are computed too, on zeros.
    for (std::uint32_t j = group.lanes; j < count; ++j) {
        in.x[j] = 0.0f;
        in.y[j] = 0.0f;
        in.seed[j] = 0.0f;
    }
    switch (group.kind) {
    case LaneKind::Value:
        return valueLanes(in.x, in.y, in.seed, r.value, count);
    case LaneKind::Slope:
        return slopeLanes(in.x, in.y, in.seed, r.value, r.dx, r.dy, count);
    case LaneKind::Gradient:
        return gradientLanes(in.x, in.y, in.seed, r.value, r.dx, r.dy, r.portable, count);
    case LaneKind::Hessian:
        return hessianLanes(in.x, in.y, in.seed, &r, count);
    }
}

// The lanes of a value group at the point's position, `Lanes` a lane loop
// of a group's width.
template <template <bool, bool> class Lanes>
void computeSharedValues(const LaneGroup& group, float x, float y, float* value, std::size_t count)
{
    const float* frequency = group.laneFrequencies.data();
    const float* unscaled = group.laneUnscaled.data();
    const float* seed = group.laneSeeds.data();
    // The guard of the block loops, for the lanes' largest factor: what the
    // point's coordinates times it round to bounds every lane's coordinates.
    const float largest = group.largestFrequency;
    const bool integerCells = detail::kFusedIntegerHashes &&
                              std::fabs(x) * largest <= detail::kIntegerHashCoordinateLimit &&
                              std::fabs(y) * largest <= detail::kIntegerHashCoordinateLimit;
    if (integerCells && group.integerSeeds)
        Lanes<true, true>::run(x, y, frequency, unscaled, seed, value, count);
    else if (integerCells)
        Lanes<true, false>::run(x, y, frequency, unscaled, seed, value, count);
    else
        Lanes<false, false>::run(x, y, frequency, unscaled, seed, value, count);
}

template <bool integerCells, bool integerSeeds>
struct WideValueLanes {
    static void run(float x, float y, const float* frequency, const float* unscaled, const float* seed,
                    float* value, std::size_t count)
    {
        sharedValueLanes<integerCells, integerSeeds>(x, y, frequency, unscaled, seed, value, count);
    }
};

#ifdef ORV_NARROW_LANES
template <bool integerCells, bool integerSeeds>
struct NarrowValueLanes {
    static void run(float x, float y, const float* frequency, const float* unscaled, const float* seed,
                    float* value, std::size_t)
    {
        narrowValueLanes<integerCells, integerSeeds>(x, y, frequency, unscaled, seed, value, kNarrowLaneWidth);
    }
};
#endif

// A value group at the point's position: the lanes' noises alone, each
// operation's arguments read as it combines its own (none of the group reads
// another's result).
void runSharedValueGroup(const PointProgram& point, const LaneGroup& group, float* slots)
{
    const float* constants = point.getConstants().data();
    alignas(64) float value[kMaxGroupLanes];
    const float x = read(group.x, constants, slots);
    const float y = read(group.y, constants, slots);
#ifdef ORV_NARROW_LANES
    if (group.lanes <= kNarrowLaneWidth)
        computeSharedValues<NarrowValueLanes>(group, x, y, value, kNarrowLaneWidth);
    else
#endif
        computeSharedValues<WideValueLanes>(group, x, y, value,
                                            (group.lanes + kLaneWidth - 1) / kLaneWidth * kLaneWidth);
    for (const LaneOperation& lanes : group.operations) {
        const Operation& operation = point.getOperations()[lanes.operation];
        // The sums of octaves take no argument beyond the lanes'.
        const bool sumsOctaves = operation.code == OpCode::Fbm || operation.code == OpCode::Billow ||
                                 operation.code == OpCode::Turbulence || operation.code == OpCode::Noise;
        float arguments[kMaxArguments];
        for (std::size_t a = 0; !sumsOctaves && a < operation.argumentCount; ++a)
            arguments[a] = read(operation.arguments[a], constants, slots);
        const Octaves octaves{arguments,
                              lanes.octaves,
                              lanes.firstLane,
                              point.getFrequencies() + lanes.firstOctave,
                              point.getAmplitudes() + lanes.firstOctave,
                              point.getExponents() + lanes.firstOctave};
        slots[operation.result] = combineValues(operation.code, octaves, value);
    }
}

void runGroup(const PointProgram& point, const LaneGroup& group, float* slots)
{
    const float* constants = point.getConstants().data();
    // Every argument is read before any result is written.
    float arguments[kMaxGroupOperations][kMaxArguments];
    const std::size_t operationCount = group.operations.size();
    for (std::size_t g = 0; g < operationCount; ++g) {
        const Operation& operation = point.getOperations()[group.operations[g].operation];
        for (std::size_t a = 0; a < operation.argumentCount; ++a)
            arguments[g][a] = read(operation.arguments[a], constants, slots);
    }
    LaneResults r;
    computeLanes(point, group, arguments, slots, r);
    for (std::size_t g = 0; g < operationCount; ++g) {
        const LaneOperation& lanes = group.operations[g];
        const Operation& operation = point.getOperations()[lanes.operation];
        const Octaves octaves{arguments[g],
                              lanes.octaves,
                              lanes.firstLane,
                              point.getFrequencies() + lanes.firstOctave,
                              point.getAmplitudes() + lanes.firstOctave,
                              point.getExponents() + lanes.firstOctave};
        float results[kMaxResults] = {};
        combine(operation.code, octaves, r, results);
        for (std::size_t k = 0; k < operation.resultCount; ++k)
            slots[operation.getResult(k)] = results[k];
    }
}

template <OpCode code, std::size_t... index>
ORV_CPU_INLINE float applyPointwise(const float* values, std::index_sequence<index...>)
{
    return Pointwise<code>::apply(values[index]...);
}

template <OpCode code, std::size_t arity>
ORV_CPU_INLINE float applyPointwise(const float* values)
{
    return applyPointwise<code>(values, std::make_index_sequence<arity>());
}

/// An operation that runScalar computes inline: its code and argument count.
template <OpCode code, std::size_t arity>
struct Inline {};

template <OpCode code, std::size_t arity>
ORV_CPU_INLINE bool runInline(Inline<code, arity>, const Operation& operation, const float* values, float* slots)
{
    if (operation.code != code)
        return false;
    slots[operation.result] = applyPointwise<code, arity>(values);
    return true;
}

template <typename... Kinds>
ORV_CPU_INLINE bool runAnyInline(const Operation& operation, const float* values, float* slots)
{
    return (runInline(Kinds{}, operation, values, slots) || ...);
}

void runScalar(const float* constants, const Operation& operation, float* slots)
{
    float values[kMaxArguments];
    for (std::size_t a = 0; a < operation.argumentCount; ++a)
        values[a] = read(operation.arguments[a], constants, slots);
    // The arithmetic that joins the noises inline, the rest through the
    // functions that fold constants: the same functions either way.
    if (runAnyInline<Inline<OpCode::Add, 2>, Inline<OpCode::Sub, 2>, Inline<OpCode::Mul, 2>, Inline<OpCode::Div, 2>,
                     Inline<OpCode::Min, 2>, Inline<OpCode::Max, 2>, Inline<OpCode::Abs, 1>, Inline<OpCode::Clamp, 3>,
                     Inline<OpCode::Mix, 3>>(operation, values, slots))
        return;
    float results[kMaxResults];
    evaluateOperation(operation.code, values, results);
    for (std::size_t k = 0; k < operation.resultCount; ++k)
        slots[operation.getResult(k)] = results[k];
}

} // namespace

void runPoint(const PointProgram& point, float* slots)
{
    for (const PointStep& step : point.getSteps()) {
        if (step.isGroup) {
            const LaneGroup& group = point.getGroups()[step.group];
            if (group.kind == LaneKind::Value && group.sharesPosition)
                runSharedValueGroup(point, group, slots);
            else
                runGroup(point, group, slots);
        } else {
            runScalar(point.getConstants().data(), point.getOperations()[step.operation], slots);
        }
    }
}

} // namespace orv::cpu::ORV_CPU_ISA
