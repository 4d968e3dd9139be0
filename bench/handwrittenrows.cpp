/*
 * Computes noise heights a row at a time, with the loop over octaves outside and the loops over
 * points inside. One helper sums plain octaves; the other sums ridges, each octave damped by the
 * signal before it. terrainRow writes the plain sum to the output, then adds a quarter of the
 * ridges from a per-thread scratch row. Callers test isAvailable first and keep n within kMaxRow,
 * the size of the scratch rows.
 */
#include "handwrittenrows.h"

#include "cpu/noise.h"

namespace handwritten {

using orv::cpu::snoise;
namespace glsl = orv::cpu::glsl;

bool isAvailable()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

namespace {

void fbm(const float* x, float y, float octaves, float lacunarity, float gain, float seed, float* out, std::size_t n)
{
    for (std::size_t c = 0; c < n; ++c)
        out[c] = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; static_cast<float>(i) < octaves; ++i) {
        const float fy = y * frequency;
        for (std::size_t c = 0; c < n; ++c)
            out[c] += snoise(x[c] * frequency, fy, seed) * amplitude;
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

void ridged(const float* x, float y, float octaves, float lacunarity, float h, float offset, float gain, float seed,
            float* out, std::size_t n)
{
    static thread_local float signal[kMaxRow];
    static thread_local float weight[kMaxRow];
    for (std::size_t c = 0; c < n; ++c) {
        float s = offset - std::fabs(snoise(x[c], y, seed));
        s *= s;
        signal[c] = s;
        out[c] = s;
        weight[c] = 1.0f;
    }
    float frequency = lacunarity;
    for (int i = 1; static_cast<float>(i) < octaves; ++i) {
        // Scales octave i by lacunarity to the power -i * h: with lacunarity 2 and h 1, octave 3
        // counts 0.125.
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        const float fy = y * frequency;
        for (std::size_t c = 0; c < n; ++c) {
            float w = glsl::clamp(signal[c] * gain, 0.0f, 1.0f);
            float s = offset - std::fabs(snoise(x[c] * frequency, fy, seed));
            s *= s;
            s *= w;
            const float r = out[c] + s * exponent;
            w *= s;
            // A row can't leave the loop for one point, so a point whose weight is 0.001 or less
            // keeps its sum, and its weight becomes 0 to hold it stopped in later octaves.
            const bool running = weight[c] > 0.001f;
            out[c] = running ? r : out[c];
            signal[c] = running ? s : signal[c];
            weight[c] = running ? w : 0.0f;
        }
        frequency *= lacunarity;
    }
}

} // namespace

void terrainRow(const float* x, float y, float* out, std::size_t n)
{
    static thread_local float ridges[kMaxRow];
    fbm(x, y, 6.0f, 2.0f, 0.45f, 0.0f, out, n);
    ridged(x, y, 10.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f, ridges, n);
    for (std::size_t c = 0; c < n; ++c)
        out[c] += ridges[c] * 0.25f;
}

void fbmRow(const float* x, float y, float* out, std::size_t n) { fbm(x, y, 6.0f, 2.0f, 0.5f, 0.0f, out, n); }

} // namespace handwritten
