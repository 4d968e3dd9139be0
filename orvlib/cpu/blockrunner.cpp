// Built once per instruction set, with ORV_CPU_ISA naming the namespace of
// that build: see orvlib/cpu/CMakeLists.txt. Every loop here runs over the
// points of a block and is meant to vectorise; everything it calls is inlined.

#include "cpu/blockrunner.h"
#include "cpu/noise.h"
#include "cpu/pointwise.h"
#include "cpu/program.h"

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
        }
    }
}

} // namespace orv::cpu::ORV_CPU_ISA
