// Built once per instruction set, with ORV_CPU_ISA naming the namespace of
// that build: see orvlib/cpu/CMakeLists.txt. Every loop here runs over the
// points of a block and is meant to vectorise; everything it calls is inlined.

#include "cpu/blockrunner.h"
#include "cpu/noise.h"
#include "cpu/pointwise.h"
#include "cpu/program.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

namespace orv::cpu::ORV_CPU_ISA {

namespace {

/// The arguments of one operation over a block: a constant is uniform, read
/// from data[0] for every point.
struct Arguments {
    const float* data[kMaxArguments];
    bool uniform[kMaxArguments];
};

template <bool uniform>
ORV_CPU_INLINE float load(const float* values, std::size_t j)
{
    return uniform ? values[0] : values[j];
}

template <OpCode code, bool... uniform, std::size_t... index>
void runPointwise(const Arguments& arguments, float* __restrict out, std::size_t count,
                  std::index_sequence<index...>)
{
    const float* const data[] = {arguments.data[index]...};
    for (std::size_t j = 0; j < count; ++j)
        out[j] = Pointwise<code>::apply(load<uniform>(data[index], j)...);
}

// One loop per combination of uniform arguments, chosen here once per block.
template <OpCode code, std::size_t arity, bool... uniform>
void dispatchPointwise(const Arguments& arguments, float* out, std::size_t count)
{
    constexpr std::size_t next = sizeof...(uniform);
    if constexpr (next == arity) {
        runPointwise<code, uniform...>(arguments, out, count, std::make_index_sequence<arity>());
    } else if (arguments.uniform[next]) {
        dispatchPointwise<code, arity, uniform..., true>(arguments, out, count);
    } else {
        dispatchPointwise<code, arity, uniform..., false>(arguments, out, count);
    }
}

/// One value per point of an argument: a constant is spread over a buffer of
/// its own, so that the noise loops read every argument alike.
class Lanes {
public:
    Lanes(const Arguments& arguments, std::size_t index, std::size_t count)
    {
        if (!arguments.uniform[index]) {
            m_values = arguments.data[index];
            return;
        }
        const float value = arguments.data[index][0];
        for (std::size_t j = 0; j < count; ++j)
            m_buffer[j] = value;
        m_values = m_buffer;
    }
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;

    const float* get() const { return m_values; }

private:
    float m_buffer[kBlockSize];
    const float* m_values;
};

void runNoise(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 2, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pseed = seed.get();
    for (std::size_t j = 0; j < count; ++j)
        out[j] = snoise(px[j], py[j], pseed[j]);
}

// The fractals vectorise over the points when the arguments that drive their
// loops (octave count, lacunarity, and gain or h: arguments 2 to 4) are the
// same for the whole block: each iteration then runs over all points, and the
// octave's exponent is computed once. Otherwise each point runs its own loop.
bool drivesLoopsAlike(const Arguments& arguments)
{
    return arguments.uniform[2] && arguments.uniform[3] && arguments.uniform[4];
}

void runPointByPoint(OpCode code, std::size_t arity, const Arguments& arguments, float* __restrict out,
                     std::size_t count)
{
    float values[kMaxArguments];
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t a = 0; a < arity; ++a)
            values[a] = arguments.data[a][arguments.uniform[a] ? 0 : j];
        out[j] = evaluateOperation(code, values);
    }
}

// The loop of fbm2d, billow2d and turbulence2d over the points, for an octave
// count, lacunarity and gain that the whole block shares.
template <OctaveShape shape>
void sumOctaves(const float* px, const float* py, const float* pseed, float octaves, float lacunarity, float gain,
                float* __restrict out, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        out[j] = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        for (std::size_t j = 0; j < count; ++j)
            out[j] += shapeOctave<shape>(snoise(px[j] * frequency, py[j] * frequency, pseed[j])) * amplitude;
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

template <OctaveShape shape, OpCode code>
void runFractalSum(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(code, 6, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 5, count);
    sumOctaves<shape>(x.get(), y.get(), seed.get(), arguments.data[2][0], arguments.data[3][0], arguments.data[4][0],
                      out, count);
}

// One component of warp2d: the position's plus amount times an fbm, the y
// one's sampled at an offset with the next seed.
template <bool yComponent>
void runWarp(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    constexpr OpCode code = yComponent ? OpCode::WarpY : OpCode::WarpX;
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(code, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), amount(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pamount = amount.get();
    const float* pseed = seed.get();
    float sampleX[kBlockSize];
    float sampleY[kBlockSize];
    float sampleSeed[kBlockSize];
    for (std::size_t j = 0; j < count; ++j) {
        sampleX[j] = yComponent ? px[j] + kWarpOffsetX : px[j];
        sampleY[j] = yComponent ? py[j] + kWarpOffsetY : py[j];
        sampleSeed[j] = yComponent ? pseed[j] + 1.0f : pseed[j];
    }
    float sum[kBlockSize];
    sumOctaves<OctaveShape::Plain>(sampleX, sampleY, sampleSeed, arguments.data[2][0], arguments.data[3][0],
                                   arguments.data[4][0], sum, count);
    const float* base = yComponent ? py : px;
    for (std::size_t j = 0; j < count; ++j)
        out[j] = base[j] + pamount[j] * sum[j];
}

void runNoise3(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), z(arguments, 2, count), seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pz = z.get();
    const float* pseed = seed.get();
    for (std::size_t j = 0; j < count; ++j)
        out[j] = snoise3d(px[j], py[j], pz[j], pseed[j]);
}

// One of the two distances of cellular2d: each operation computes both and
// keeps its own.
template <bool second>
void runCellular(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), jitter(arguments, 2, count),
        seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pjitter = jitter.get();
    const float* pseed = seed.get();
    for (std::size_t j = 0; j < count; ++j) {
        const CellularDistances distances = cellular2d(px[j], py[j], pjitter[j], pseed[j]);
        out[j] = second ? distances.f2 : distances.f1;
    }
}

void runRidgedMultifractal(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::RidgedMultifractal, 8, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        gain(arguments, 6, count), seed(arguments, 7, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pgain = gain.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];

    float signal[kBlockSize];
    float weight[kBlockSize];
    // Whether a point is still in its loop: a point's loop ends for good the
    // first time its weight is 0.001 or less.
    std::int32_t running[kBlockSize];
    for (std::size_t j = 0; j < count; ++j) {
        float s = snoise(px[j], py[j], pseed[j]);
        s = std::fabs(s);
        s = poffset[j] - s;
        s *= s;
        signal[j] = s;
        out[j] = s;
        weight[j] = 1.0f;
        running[j] = 1;
    }
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        std::int32_t anyRunning = 0;
        for (std::size_t j = 0; j < count; ++j) {
            running[j] = running[j] & static_cast<std::int32_t>(weight[j] > 0.001f);
            anyRunning |= running[j];
        }
        if (!anyRunning)
            break;
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        for (std::size_t j = 0; j < count; ++j) {
            float w = glsl::clamp(signal[j] * pgain[j], 0.0f, 1.0f);
            float s = snoise(px[j] * frequency, py[j] * frequency, pseed[j]);
            s = std::fabs(s);
            s = poffset[j] - s;
            s *= s;
            s *= w;
            const float r = out[j] + s * exponent;
            w *= s;
            const bool update = running[j] != 0;
            out[j] = update ? r : out[j];
            signal[j] = update ? s : signal[j];
            weight[j] = update ? w : weight[j];
        }
        frequency *= lacunarity;
    }
}

void runHybridMultifractal(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::HybridMultifractal, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];

    float weight[kBlockSize];
    for (std::size_t j = 0; j < count; ++j) {
        const float r = snoise(px[j], py[j], pseed[j]) + poffset[j];
        out[j] = r;
        weight[j] = r;
    }
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        for (std::size_t j = 0; j < count; ++j) {
            const float w = glsl::min(weight[j], 1.0f);
            const float s = (snoise(px[j] * frequency, py[j] * frequency, pseed[j]) + poffset[j]) * exponent;
            out[j] += w * s;
            weight[j] = w * s;
        }
        frequency *= lacunarity;
    }
}

// Where an operation of several results writes them: outs[0] the value.
struct Outputs {
    float* outs[kMaxResults];
};

void runMultiPointByPoint(OpCode code, std::size_t arity, const Arguments& arguments, const Outputs& outputs,
                          std::size_t count)
{
    const unsigned resultCount = getResultCount(code);
    float values[kMaxArguments];
    float results[kMaxResults];
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t a = 0; a < arity; ++a)
            values[a] = arguments.data[a][arguments.uniform[a] ? 0 : j];
        evaluateOperation(code, values, results);
        for (unsigned r = 0; r < resultCount; ++r)
            outputs.outs[r][j] = results[r];
    }
}

// The loops over the points take their arrays as restrict parameters, and
// stay functions of their own: the vectoriser trusts no restrict local, nor a
// restrict parameter once the function is inlined.
#define ORV_LOOP_FUNCTION __attribute__((noinline))
ORV_LOOP_FUNCTION void noiseGradientLoop(const float* __restrict px, const float* __restrict py,
                                         const float* __restrict pseed, float* __restrict value, float* __restrict dx,
                                         float* __restrict dy, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        value[j] = snoiseGradient(px[j], py[j], pseed[j], d);
        dx[j] = d[0];
        dy[j] = d[1];
    }
}

ORV_LOOP_FUNCTION void noise3GradientLoop(const float* __restrict px, const float* __restrict py,
                                          const float* __restrict pz, const float* __restrict pseed,
                                          float* __restrict value, float* __restrict dx, float* __restrict dy,
                                          float* __restrict dz, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[3];
        value[j] = snoise3dGradient(px[j], py[j], pz[j], pseed[j], d);
        dx[j] = d[0];
        dy[j] = d[1];
        dz[j] = d[2];
    }
}

template <bool second>
ORV_LOOP_FUNCTION void cellularGradientLoop(const float* __restrict px, const float* __restrict py,
                                            const float* __restrict pjitter, const float* __restrict pseed,
                                            float* __restrict value, float* __restrict dx, float* __restrict dy,
                                            float* __restrict dj, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const CellularGradients c = cellular2dGradient(px[j], py[j], pjitter[j], pseed[j]);
        value[j] = second ? c.f2 : c.f1;
        const float* d = second ? c.f2Derivative : c.f1Derivative;
        dx[j] = d[0];
        dy[j] = d[1];
        dj[j] = d[2];
    }
}

// One octave of a fractal sum with its derivatives, added to the sums.
template <OctaveShape shape>
ORV_LOOP_FUNCTION void octaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                          const float* __restrict pseed, float frequency, float amplitude,
                                          float* __restrict sum, float* __restrict sumX, float* __restrict sumY,
                                          std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        float portable;
        const float n = snoiseGradient(px[j] * frequency, py[j] * frequency, pseed[j], d, &portable);
        sum[j] += shapeOctave<shape>(n) * amplitude;
        sumX[j] += shapeOctaveDerivative<shape>(portable, d[0], amplitude, frequency);
        sumY[j] += shapeOctaveDerivative<shape>(portable, d[1], amplitude, frequency);
    }
}

void runNoiseGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 2, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pseed = seed.get();
    noiseGradientLoop(px, py, pseed, o.outs[0], o.outs[1], o.outs[2], count);
}

void runNoise3Gradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), z(arguments, 2, count), seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pz = z.get();
    const float* pseed = seed.get();
    noise3GradientLoop(px, py, pz, pseed, o.outs[0], o.outs[1], o.outs[2], o.outs[3], count);
}

template <bool second>
void runCellularGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), jitter(arguments, 2, count),
        seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pjitter = jitter.get();
    const float* pseed = seed.get();
    cellularGradientLoop<second>(px, py, pjitter, pseed, o.outs[0], o.outs[1], o.outs[2], o.outs[3], count);
}

// One octave of erodedfbm2d over the points: the slope so far, this octave's
// noise gradient added, damps what the octave adds.
ORV_LOOP_FUNCTION void erodedOctaveLoop(const float* __restrict px, const float* __restrict py,
                                        const float* __restrict pseed, const float* __restrict pdamping,
                                        float frequency, float amplitude, float* __restrict sum,
                                        float* __restrict slopeX, float* __restrict slopeY, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        const float n = snoiseSlope(px[j] * frequency, py[j] * frequency, pseed[j], d);
        slopeX[j] += d[0];
        slopeY[j] += d[1];
        sum[j] = addOctave(sum[j], erodedOctave(n, amplitude, pdamping[j], slopeX[j], slopeY[j]));
    }
}

void runEroded(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::Eroded, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), strength(arguments, 5, count),
        seed(arguments, 6, count);
    const float* pstrength = strength.get();
    float damping[kBlockSize];
    float slopeX[kBlockSize];
    float slopeY[kBlockSize];
    for (std::size_t j = 0; j < count; ++j) {
        damping[j] = erosionDamping(pstrength[j]);
        slopeX[j] = 0.0f;
        slopeY[j] = 0.0f;
        out[j] = 0.0f;
    }
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        erodedOctaveLoop(x.get(), y.get(), seed.get(), damping, frequency, amplitude, out, slopeX, slopeY, count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

// One octave of erodedfbm2d's gradient over the points, as
// erodedFbm2dGradient computes it: the slope and its Jacobian so far carried
// per point beside the value and the gradient, and the height's own slope.
struct ErodedLanes {
    float heightSlopeX[kBlockSize];
    float heightSlopeY[kBlockSize];
    float slopeX[kBlockSize];
    float slopeY[kBlockSize];
    float jacobianXX[kBlockSize];
    float jacobianXY[kBlockSize];
    float jacobianYY[kBlockSize];
};

ORV_LOOP_FUNCTION void erodedOctaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                                const float* __restrict pseed, const float* __restrict pdamping,
                                                float frequency, float amplitude, float* __restrict value,
                                                float* __restrict gradientX, float* __restrict gradientY,
                                                ErodedLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float heightSlope[2];
        float d[2];
        float hessian[3];
        float portable;
        const float n =
            snoiseHessian(px[j] * frequency, py[j] * frequency, pseed[j], heightSlope, d, hessian, &portable);
        const float heightSlopeX = lanes->heightSlopeX[j] + heightSlope[0];
        const float heightSlopeY = lanes->heightSlopeY[j] + heightSlope[1];
        const float slopeX = lanes->slopeX[j] + d[0];
        const float slopeY = lanes->slopeY[j] + d[1];
        const float jacobian[3] = {lanes->jacobianXX[j] + hessian[0] * frequency,
                                   lanes->jacobianXY[j] + hessian[1] * frequency,
                                   lanes->jacobianYY[j] + hessian[2] * frequency};
        lanes->heightSlopeX[j] = heightSlopeX;
        lanes->heightSlopeY[j] = heightSlopeY;
        lanes->slopeX[j] = slopeX;
        lanes->slopeY[j] = slopeY;
        lanes->jacobianXX[j] = jacobian[0];
        lanes->jacobianXY[j] = jacobian[1];
        lanes->jacobianYY[j] = jacobian[2];
        value[j] = addOctave(value[j], erodedOctave(n, amplitude, pdamping[j], heightSlopeX, heightSlopeY));
        float gradient[2] = {gradientX[j], gradientY[j]};
        addErodedOctaveDerivative(portable, d, frequency, amplitude, pdamping[j], slopeX, slopeY, jacobian, gradient);
        gradientX[j] = gradient[0];
        gradientY[j] = gradient[1];
    }
}

void runErodedGradient(const Arguments& arguments, float* __restrict value, float* __restrict gradientX,
                       float* __restrict gradientY, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), strength(arguments, 5, count),
        seed(arguments, 6, count);
    const float* pstrength = strength.get();
    float damping[kBlockSize];
    ErodedLanes lanes;
    for (std::size_t j = 0; j < count; ++j) {
        damping[j] = erosionDamping(pstrength[j]);
        lanes.heightSlopeX[j] = lanes.heightSlopeY[j] = 0.0f;
        lanes.slopeX[j] = lanes.slopeY[j] = 0.0f;
        lanes.jacobianXX[j] = lanes.jacobianXY[j] = lanes.jacobianYY[j] = 0.0f;
        value[j] = gradientX[j] = gradientY[j] = 0.0f;
    }
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        erodedOctaveGradientLoop(x.get(), y.get(), seed.get(), damping, frequency, amplitude, value, gradientX,
                                 gradientY, &lanes, count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

template <OctaveShape shape, OpCode code>
void runFractalSumGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(code, 6, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 5, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    for (int r = 0; r < 3; ++r)
        std::fill(o.outs[r], o.outs[r] + count, 0.0f);
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        octaveGradientLoop<shape>(px, py, pseed, frequency, amplitude, o.outs[0], o.outs[1], o.outs[2], count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

// What ridgedmultifractal's and hybridmultifractal's gradients carry per
// point: the height's chain, of snoise, and the derivatives' own, of the
// portable noise that the shader's gradient functions weigh (see
// ridgedMultifractalGradient), each with its weight.
struct MultifractalLanes {
    float signal[kBlockSize];
    float weight[kBlockSize];
    float signal1[kBlockSize];
    float signalX[kBlockSize];
    float signalY[kBlockSize];
    float weight1[kBlockSize];
    float weightX[kBlockSize];
    float weightY[kBlockSize];
};

// The first octave of ridgedmultifractal with its derivatives: the result and the signals.
ORV_LOOP_FUNCTION void ridgedFirstOctaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                                     const float* __restrict pseed, const float* __restrict poffset,
                                                     float* __restrict out, float* __restrict outX,
                                                     float* __restrict outY, MultifractalLanes* __restrict lanes,
                                                     std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        float n1;
        const float n = snoiseGradient(px[j], py[j], pseed[j], d, &n1);
        const float ridge = poffset[j] - std::fabs(n);
        const float s = ridge * ridge;
        const float ridge1 = poffset[j] - std::fabs(n1);
        const float sX = 2.0f * ridge1 * -absDerivative(n1, d[0]);
        const float sY = 2.0f * ridge1 * -absDerivative(n1, d[1]);
        lanes->signal[j] = s;
        lanes->signal1[j] = ridge1 * ridge1;
        lanes->signalX[j] = sX;
        lanes->signalY[j] = sY;
        out[j] = s;
        outX[j] = sX;
        outY[j] = sY;
    }
}

// The first octave of hybridmultifractal with its derivatives: the result and the weights.
ORV_LOOP_FUNCTION void hybridFirstOctaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                                     const float* __restrict pseed, const float* __restrict poffset,
                                                     float* __restrict out, float* __restrict outX,
                                                     float* __restrict outY, MultifractalLanes* __restrict lanes,
                                                     std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        float n1;
        const float r = snoiseGradient(px[j], py[j], pseed[j], d, &n1) + poffset[j];
        out[j] = r;
        lanes->weight[j] = r;
        lanes->weight1[j] = n1 + poffset[j];
        outX[j] = d[0];
        lanes->weightX[j] = d[0];
        outY[j] = d[1];
        lanes->weightY[j] = d[1];
    }
}

// One octave after the first of ridgedmultifractal with its derivatives, for
// the points whose chains are still in their loops (`running` for the
// height's, `running1` for the derivatives').
ORV_LOOP_FUNCTION void ridgedOctaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                                const float* __restrict pseed, const float* __restrict poffset,
                                                const float* __restrict pgain, float frequency, float exponent,
                                                const std::int32_t* __restrict running,
                                                const std::int32_t* __restrict running1, float* __restrict out,
                                                float* __restrict outX, float* __restrict outY,
                                                MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        float d[2];
        float n1;
        const float n = snoiseGradient(px[j] * frequency, py[j] * frequency, pseed[j], d, &n1);
        float w = glsl::clamp(lanes->signal[j] * pgain[j], 0.0f, 1.0f);
        const float ridge = poffset[j] - std::fabs(n);
        const float s = (ridge * ridge) * w;
        const float r = out[j] + s * exponent;
        w *= s;
        const float scaled = lanes->signal1[j] * pgain[j];
        float w1 = glsl::clamp(scaled, 0.0f, 1.0f);
        const float wX = unitClampDerivative(scaled, lanes->signalX[j] * pgain[j]);
        const float wY = unitClampDerivative(scaled, lanes->signalY[j] * pgain[j]);
        const float ridge1 = poffset[j] - std::fabs(n1);
        const float squared = ridge1 * ridge1;
        const float squaredX = 2.0f * ridge1 * -absDerivative(n1, d[0] * frequency);
        const float squaredY = 2.0f * ridge1 * -absDerivative(n1, d[1] * frequency);
        const float s1 = squared * w1;
        const float sX = squaredX * w1 + squared * wX;
        const float sY = squaredY * w1 + squared * wY;
        const float rX = outX[j] + sX * exponent;
        const float rY = outY[j] + sY * exponent;
        w1 *= s1;
        const bool update = running[j] != 0;
        out[j] = update ? r : out[j];
        lanes->signal[j] = update ? s : lanes->signal[j];
        lanes->weight[j] = update ? w : lanes->weight[j];
        const bool update1 = running1[j] != 0;
        outX[j] = update1 ? rX : outX[j];
        outY[j] = update1 ? rY : outY[j];
        lanes->signal1[j] = update1 ? s1 : lanes->signal1[j];
        lanes->signalX[j] = update1 ? sX : lanes->signalX[j];
        lanes->signalY[j] = update1 ? sY : lanes->signalY[j];
        lanes->weight1[j] = update1 ? w1 : lanes->weight1[j];
    }
}

// One octave after the first of hybridmultifractal with its derivatives.
ORV_LOOP_FUNCTION void hybridOctaveGradientLoop(const float* __restrict px, const float* __restrict py,
                                                const float* __restrict pseed, const float* __restrict poffset,
                                                float frequency, float exponent, float* __restrict out,
                                                float* __restrict outX, float* __restrict outY,
                                                MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float w = glsl::min(lanes->weight[j], 1.0f);
        const bool below = lanes->weight1[j] < 1.0f;
        const float w1 = glsl::min(lanes->weight1[j], 1.0f);
        const float wX = below ? lanes->weightX[j] : 0.0f;
        const float wY = below ? lanes->weightY[j] : 0.0f;
        float d[2];
        float n1;
        const float s = (snoiseGradient(px[j] * frequency, py[j] * frequency, pseed[j], d, &n1) + poffset[j]) * exponent;
        const float s1 = (n1 + poffset[j]) * exponent;
        const float sX = d[0] * (frequency * exponent);
        const float sY = d[1] * (frequency * exponent);
        out[j] += w * s;
        outX[j] += wX * s1 + w1 * sX;
        outY[j] += wY * s1 + w1 * sY;
        lanes->weight[j] = w * s;
        lanes->weight1[j] = w1 * s1;
        lanes->weightX[j] = wX * s1 + w1 * sX;
        lanes->weightY[j] = wY * s1 + w1 * sY;
    }
}

void runRidgedMultifractalGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(OpCode::RidgedMultifractalGradient, 8, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        gain(arguments, 6, count), seed(arguments, 7, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pgain = gain.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];
    float* __restrict out = o.outs[0];
    float* __restrict outX = o.outs[1];
    float* __restrict outY = o.outs[2];

    MultifractalLanes lanes;
    std::int32_t running[kBlockSize];
    std::int32_t running1[kBlockSize];
    ridgedFirstOctaveGradientLoop(px, py, pseed, poffset, out, outX, outY, &lanes, count);
    for (std::size_t j = 0; j < count; ++j) {
        lanes.weight[j] = lanes.weight1[j] = 1.0f;
        running[j] = running1[j] = 1;
    }
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        std::int32_t anyRunning = 0;
        for (std::size_t j = 0; j < count; ++j) {
            running[j] = running[j] & static_cast<std::int32_t>(lanes.weight[j] > 0.001f);
            running1[j] = running1[j] & static_cast<std::int32_t>(lanes.weight1[j] > 0.001f);
            anyRunning |= running[j] | running1[j];
        }
        if (!anyRunning)
            break;
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        ridgedOctaveGradientLoop(px, py, pseed, poffset, pgain, frequency, exponent, running, running1, out, outX,
                                 outY, &lanes, count);
        frequency *= lacunarity;
    }
}

void runHybridMultifractalGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(OpCode::HybridMultifractalGradient, 7, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];
    float* __restrict out = o.outs[0];
    float* __restrict outX = o.outs[1];
    float* __restrict outY = o.outs[2];

    MultifractalLanes lanes;
    hybridFirstOctaveGradientLoop(px, py, pseed, poffset, out, outX, outY, &lanes, count);
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        hybridOctaveGradientLoop(px, py, pseed, poffset, frequency, exponent, out, outX, outY, &lanes, count);
        frequency *= lacunarity;
    }
}

} // namespace

void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count)
{
    assert(count >= 1 && count <= kBlockSize && count <= pitch);
    const float* constants = program.getConstants().data();
    for (const Operation& operation : program.getOperations()) {
        Arguments arguments;
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            const Operand& operand = operation.arguments[a];
            arguments.uniform[a] = operand.isConstant;
            arguments.data[a] = operand.isConstant ? constants + operand.index : scratch + operand.index * pitch;
        }
        float* out = scratch + operation.result * pitch;
        Outputs outputs{};
        for (std::size_t r = 0; r < operation.resultCount; ++r)
            outputs.outs[r] = scratch + operation.getResult(r) * pitch;
        switch (operation.code) {
        case OpCode::Add:
            dispatchPointwise<OpCode::Add, 2>(arguments, out, count);
            break;
        case OpCode::Sub:
            dispatchPointwise<OpCode::Sub, 2>(arguments, out, count);
            break;
        case OpCode::Mul:
            dispatchPointwise<OpCode::Mul, 2>(arguments, out, count);
            break;
        case OpCode::Mod:
            dispatchPointwise<OpCode::Mod, 2>(arguments, out, count);
            break;
        case OpCode::Abs:
            dispatchPointwise<OpCode::Abs, 1>(arguments, out, count);
            break;
        case OpCode::Min:
            dispatchPointwise<OpCode::Min, 2>(arguments, out, count);
            break;
        case OpCode::Max:
            dispatchPointwise<OpCode::Max, 2>(arguments, out, count);
            break;
        case OpCode::Clamp:
            dispatchPointwise<OpCode::Clamp, 3>(arguments, out, count);
            break;
        case OpCode::Step:
            dispatchPointwise<OpCode::Step, 2>(arguments, out, count);
            break;
        case OpCode::Smoothstep:
            dispatchPointwise<OpCode::Smoothstep, 3>(arguments, out, count);
            break;
        case OpCode::Mix:
            dispatchPointwise<OpCode::Mix, 3>(arguments, out, count);
            break;
        case OpCode::Noise:
            runNoise(arguments, out, count);
            break;
        case OpCode::Fbm:
            runFractalSum<OctaveShape::Plain, OpCode::Fbm>(arguments, out, count);
            break;
        case OpCode::RidgedMultifractal:
            runRidgedMultifractal(arguments, out, count);
            break;
        case OpCode::HybridMultifractal:
            runHybridMultifractal(arguments, out, count);
            break;
        case OpCode::Div:
            dispatchPointwise<OpCode::Div, 2>(arguments, out, count);
            break;
        case OpCode::Pow:
            dispatchPointwise<OpCode::Pow, 2>(arguments, out, count);
            break;
        case OpCode::Sqrt:
            dispatchPointwise<OpCode::Sqrt, 1>(arguments, out, count);
            break;
        case OpCode::Exp:
            dispatchPointwise<OpCode::Exp, 1>(arguments, out, count);
            break;
        case OpCode::Log:
            dispatchPointwise<OpCode::Log, 1>(arguments, out, count);
            break;
        case OpCode::Sin:
            dispatchPointwise<OpCode::Sin, 1>(arguments, out, count);
            break;
        case OpCode::Cos:
            dispatchPointwise<OpCode::Cos, 1>(arguments, out, count);
            break;
        case OpCode::Floor:
            dispatchPointwise<OpCode::Floor, 1>(arguments, out, count);
            break;
        case OpCode::Ceil:
            dispatchPointwise<OpCode::Ceil, 1>(arguments, out, count);
            break;
        case OpCode::Sign:
            dispatchPointwise<OpCode::Sign, 1>(arguments, out, count);
            break;
        case OpCode::UnitComponent:
            dispatchPointwise<OpCode::UnitComponent, 2>(arguments, out, count);
            break;
        case OpCode::Terrace:
            dispatchPointwise<OpCode::Terrace, 3>(arguments, out, count);
            break;
        case OpCode::Bias:
            dispatchPointwise<OpCode::Bias, 2>(arguments, out, count);
            break;
        case OpCode::Gain:
            dispatchPointwise<OpCode::Gain, 2>(arguments, out, count);
            break;
        case OpCode::Noise3:
            runNoise3(arguments, out, count);
            break;
        case OpCode::CellularF1:
            runCellular<false>(arguments, out, count);
            break;
        case OpCode::CellularF2:
            runCellular<true>(arguments, out, count);
            break;
        case OpCode::Billow:
            runFractalSum<OctaveShape::Billow, OpCode::Billow>(arguments, out, count);
            break;
        case OpCode::Turbulence:
            runFractalSum<OctaveShape::Turbulence, OpCode::Turbulence>(arguments, out, count);
            break;
        case OpCode::WarpX:
            runWarp<false>(arguments, out, count);
            break;
        case OpCode::WarpY:
            runWarp<true>(arguments, out, count);
            break;
        case OpCode::NoiseGradient:
            runNoiseGradient(arguments, outputs, count);
            break;
        case OpCode::Noise3Gradient:
            runNoise3Gradient(arguments, outputs, count);
            break;
        case OpCode::CellularF1Gradient:
            runCellularGradient<false>(arguments, outputs, count);
            break;
        case OpCode::CellularF2Gradient:
            runCellularGradient<true>(arguments, outputs, count);
            break;
        case OpCode::FbmGradient:
            runFractalSumGradient<OctaveShape::Plain, OpCode::FbmGradient>(arguments, outputs, count);
            break;
        case OpCode::BillowGradient:
            runFractalSumGradient<OctaveShape::Billow, OpCode::BillowGradient>(arguments, outputs, count);
            break;
        case OpCode::TurbulenceGradient:
            runFractalSumGradient<OctaveShape::Turbulence, OpCode::TurbulenceGradient>(arguments, outputs, count);
            break;
        case OpCode::RidgedMultifractalGradient:
            runRidgedMultifractalGradient(arguments, outputs, count);
            break;
        case OpCode::HybridMultifractalGradient:
            runHybridMultifractalGradient(arguments, outputs, count);
            break;
        case OpCode::MinDerivative:
            dispatchPointwise<OpCode::MinDerivative, 4>(arguments, out, count);
            break;
        case OpCode::MaxDerivative:
            dispatchPointwise<OpCode::MaxDerivative, 4>(arguments, out, count);
            break;
        case OpCode::AbsDerivative:
            dispatchPointwise<OpCode::AbsDerivative, 2>(arguments, out, count);
            break;
        case OpCode::SmoothstepSlope:
            dispatchPointwise<OpCode::SmoothstepSlope, 3>(arguments, out, count);
            break;
        case OpCode::TerraceSlope:
            dispatchPointwise<OpCode::TerraceSlope, 3>(arguments, out, count);
            break;
        case OpCode::BiasSlope:
            dispatchPointwise<OpCode::BiasSlope, 2>(arguments, out, count);
            break;
        case OpCode::GainSlope:
            dispatchPointwise<OpCode::GainSlope, 2>(arguments, out, count);
            break;
        case OpCode::Eroded:
            runEroded(arguments, out, count);
            break;
        case OpCode::ErodedGradient:
            if (drivesLoopsAlike(arguments))
                runErodedGradient(arguments, outputs.outs[0], outputs.outs[1], outputs.outs[2], count);
            else
                runMultiPointByPoint(OpCode::ErodedGradient, 7, arguments, outputs, count);
            break;
        }
    }
}

} // namespace orv::cpu::ORV_CPU_ISA
