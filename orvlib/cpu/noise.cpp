#include "cpu/noise.h"

namespace orv::cpu {

namespace {

template <OctaveShape shape>
float fractalSum(float x, float y, float octaves, float lacunarity, float gain, float seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        sum += shapeOctave<shape>(snoise(x * frequency, y * frequency, seed)) * amplitude;
        amplitude *= gain;
        frequency *= lacunarity;
    }
    return sum;
}

} // namespace

float fbm2d(float x, float y, float octaves, float lacunarity, float gain, float seed)
{
    return fractalSum<OctaveShape::Plain>(x, y, octaves, lacunarity, gain, seed);
}

float billow2d(float x, float y, float octaves, float lacunarity, float gain, float seed)
{
    return fractalSum<OctaveShape::Billow>(x, y, octaves, lacunarity, gain, seed);
}

float turbulence2d(float x, float y, float octaves, float lacunarity, float gain, float seed)
{
    return fractalSum<OctaveShape::Turbulence>(x, y, octaves, lacunarity, gain, seed);
}

float warp2dX(float x, float y, float octaves, float lacunarity, float gain, float amount, float seed)
{
    return x + amount * fbm2d(x, y, octaves, lacunarity, gain, seed);
}

float warp2dY(float x, float y, float octaves, float lacunarity, float gain, float amount, float seed)
{
    return y + amount * fbm2d(x + kWarpOffsetX, y + kWarpOffsetY, octaves, lacunarity, gain, seed + 1.0f);
}

float ridgedMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float gain,
                         float seed)
{
    // First octave.
    float signal = snoise(x, y, seed);
    signal = std::fabs(signal);
    signal = offset - signal;
    signal *= signal;
    float result = signal;
    float frequency = lacunarity;
    float weight = 1.0f;
    for (int i = 1; i < kMaxFractalIterations && weight > 0.001f && static_cast<float>(i) < octaves; ++i) {
        weight = signal * gain;
        weight = glsl::clamp(weight, 0.0f, 1.0f);
        signal = snoise(x * frequency, y * frequency, seed);
        signal = std::fabs(signal);
        signal = offset - signal;
        signal *= signal;
        signal *= weight;
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        result += signal * exponent;
        // The weight decreases monotonically.
        weight *= signal;
        frequency *= lacunarity;
    }
    return result;
}

float hybridMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float seed)
{
    // First octave.
    float result = snoise(x, y, seed) + offset;
    float weight = result;
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        // Keeps the weighting from diverging.
        weight = glsl::min(weight, 1.0f);
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        const float signal = (snoise(x * frequency, y * frequency, seed) + offset) * exponent;
        result += weight * signal;
        weight *= signal;
        frequency *= lacunarity;
    }
    // A fractional remainder of octaves adds nothing: only the loop decides.
    return result;
}

} // namespace orv::cpu
