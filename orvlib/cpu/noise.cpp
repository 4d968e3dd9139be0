/*
 * Sums octaves of seeded 2D simplex noise into fractal heights, and in a second set of functions
 * returns the same heights along with their x and y derivatives. The plain, billow and turbulence
 * sums share two templates, while the ridged, hybrid and eroded fractals have loops of their own,
 * in which earlier octaves scale later ones. A gradient function repeats the arithmetic of its
 * height function step for step, so a change to one loop has to be made in its partner as well.
 * Nothing is kept between calls, and the two floats at `derivative` are overwritten, not added to,
 * once the loop has ended.
 */
#include "cpu/noise.h"

namespace orv::cpu {

namespace {

// With gain 0.5 and lacunarity 2 the octaves are weighted 1, 0.5, 0.25 and sampled at 1, 2 and 4
// times the position. The sum is not divided by the total amplitude, so its range grows with the
// octave count.
template <OctaveShape shape>
float fractalSum(float x, float y, float octaves, float lacunarity, float gain, float seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    // A NaN octave count fails the comparison at once, so the sum is 0.
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        sum += shapeOctave<shape>(snoise(x * frequency, y * frequency, seed)) * amplitude;
        amplitude *= gain;
        frequency *= lacunarity;
    }
    return sum;
}

// Differentiates fractalSum term by term: the height adds up the shaped noise, and the two
// derivative sums add each octave's noise gradient times its amplitude and frequency.
template <OctaveShape shape>
float fractalSumGradient(float x, float y, float octaves, float lacunarity, float gain, float seed, float* derivative)
{
    float sum = 0.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        float d[2];
        float portable;
        // d is the gradient with respect to the scaled position. The factor `frequency` that the
        // chain rule asks for is applied in shapeOctaveDerivative.
        const float n = snoiseGradient(x * frequency, y * frequency, seed, d, &portable);
        sum += shapeOctave<shape>(n) * amplitude;
        // The sign of |n| is taken from the portable noise, which belongs to the same corner
        // offsets as d, and not from the n that the height uses.
        sumX += shapeOctaveDerivative<shape>(portable, d[0], amplitude, frequency);
        sumY += shapeOctaveDerivative<shape>(portable, d[1], amplitude, frequency);
        amplitude *= gain;
        frequency *= lacunarity;
    }
    derivative[0] = sumX;
    derivative[1] = sumY;
    return sum;
}

} // namespace

float fbm2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed, float* derivative)
{
    return fractalSumGradient<OctaveShape::Plain>(x, y, octaves, lacunarity, gain, seed, derivative);
}

float billow2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed, float* derivative)
{
    return fractalSumGradient<OctaveShape::Billow>(x, y, octaves, lacunarity, gain, seed, derivative);
}

float turbulence2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed,
                           float* derivative)
{
    return fractalSumGradient<OctaveShape::Turbulence>(x, y, octaves, lacunarity, gain, seed, derivative);
}

// The fractals whose weights depend on earlier octaves carry two chains:
// the height's, of snoise, and the derivative's, of the portable noise that
// the shader's gradient functions weigh, each with its own weights (and,
// for ridgedmultifractal, its own end of the loop).
float ridgedMultifractalGradient(float x, float y, float octaves, float lacunarity, float h, float offset, float gain,
                                 float seed, float* derivative)
{
    // First octave, each value with its derivatives (X, Y) beside it.
    float d[2];
    float n1;
    const float n = snoiseGradient(x, y, seed, d, &n1);
    const float ridge = offset - std::fabs(n);
    float signal = ridge * ridge;
    const float ridge1 = offset - std::fabs(n1);
    float signal1 = ridge1 * ridge1;
    // The chain rule on (offset - |n1|)^2. With offset 1, n1 = -0.25 and d[0] = 0.4, the ridge is
    // 0.75 and |n1| changes by -0.4, so signalX is 2 * 0.75 * 0.4 = 0.6.
    float signalX = 2.0f * ridge1 * -absDerivative(n1, d[0]);
    float signalY = 2.0f * ridge1 * -absDerivative(n1, d[1]);
    float result = signal;
    float resultX = signalX;
    float resultY = signalY;
    float frequency = lacunarity;
    float weight = 1.0f;
    float weight1 = 1.0f;
    // The loop runs while either chain is alive. A chain whose weight has dropped to 0.001 or less
    // is no longer updated, so it stays ended while the other goes on, and the height stops at the
    // same octave as in ridgedMultifractal.
    for (int i = 1; i < kMaxFractalIterations && (weight > 0.001f || weight1 > 0.001f) && static_cast<float>(i) < octaves;
         ++i) {
        const float octave = snoiseGradient(x * frequency, y * frequency, seed, d, &n1);
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        if (weight > 0.001f) {
            weight = glsl::clamp(signal * gain, 0.0f, 1.0f);
            const float octaveRidge = offset - std::fabs(octave);
            signal = (octaveRidge * octaveRidge) * weight;
            result += signal * exponent;
            // Decides whether the loop goes on, no more: the next octave's
            // weight starts again from the signal.
            weight *= signal;
        }
        if (weight1 > 0.001f) {
            // The weight and its derivatives come from the previous octave's signal1, signalX and
            // signalY, so they must be computed before those are overwritten below.
            const float scaled = signal1 * gain;
            weight1 = glsl::clamp(scaled, 0.0f, 1.0f);
            const float weightX = unitClampDerivative(scaled, signalX * gain);
            const float weightY = unitClampDerivative(scaled, signalY * gain);
            const float octaveRidge = offset - std::fabs(n1);
            const float squared = octaveRidge * octaveRidge;
            const float squaredX = 2.0f * octaveRidge * -absDerivative(n1, d[0] * frequency);
            const float squaredY = 2.0f * octaveRidge * -absDerivative(n1, d[1] * frequency);
            signal1 = squared * weight1;
            // The product rule on squared * weight1: the ridge moves with the position, and so
            // does the weight inherited from the octave before.
            signalX = squaredX * weight1 + squared * weightX;
            signalY = squaredY * weight1 + squared * weightY;
            resultX += signalX * exponent;
            resultY += signalY * exponent;
            weight1 *= signal1;
        }
        frequency *= lacunarity;
    }
    derivative[0] = resultX;
    derivative[1] = resultY;
    return result;
}

// Carries the height's weight and, apart from it, the derivative chain's weight with its own x and
// y derivatives, because every octave is multiplied by a weight that itself depends on the
// position.
float hybridMultifractalGradient(float x, float y, float octaves, float lacunarity, float h, float offset, float seed,
                                 float* derivative)
{
    float d[2];
    float n1;
    float result = snoiseGradient(x, y, seed, d, &n1) + offset;
    float resultX = d[0];
    float resultY = d[1];
    float weight = result;
    float weight1 = n1 + offset;
    float weightX = d[0];
    float weightY = d[1];
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        weight = glsl::min(weight, 1.0f);
        // min(weight, 1) returns the weight where it is below 1.
        const bool below = weight1 < 1.0f;
        weight1 = glsl::min(weight1, 1.0f);
        // A capped weight is constant, so its derivative is dropped: a weight1 of 1.3 becomes 1
        // with slope 0, while 0.8 keeps both its value and its slope.
        weightX = below ? weightX : 0.0f;
        weightY = below ? weightY : 0.0f;
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        const float signal = (snoiseGradient(x * frequency, y * frequency, seed, d, &n1) + offset) * exponent;
        const float signal1 = (n1 + offset) * exponent;
        const float signalX = d[0] * (frequency * exponent);
        const float signalY = d[1] * (frequency * exponent);
        result += weight * signal;
        // The result and the weight grow by the same product-rule term. Both need weightX, weightY
        // and weight1 as they were before this octave, so the results are updated first and
        // weight1 is multiplied last.
        resultX += weightX * signal1 + weight1 * signalX;
        resultY += weightY * signal1 + weight1 * signalY;
        weightX = weightX * signal1 + weight1 * signalX;
        weightY = weightY * signal1 + weight1 * signalY;
        weight *= signal;
        weight1 *= signal1;
        frequency *= lacunarity;
    }
    derivative[0] = resultX;
    derivative[1] = resultY;
    return result;
}

float erodedFbm2d(float x, float y, float octaves, float lacunarity, float gain, float strength, float seed)
{
    const float damping = erosionDamping(strength);
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        float d[2];
        const float n = snoiseSlope(x * frequency, y * frequency, seed, d);
        // The slope is added before the octave is damped, so even the first octave is reduced by
        // its own steepness. With damping 1 and a slope of (1, 0) the divisor is 2 and the octave
        // counts half.
        slopeX += d[0];
        slopeY += d[1];
        sum = addOctave(sum, erodedOctave(n, amplitude, damping, slopeX, slopeY));
        amplitude *= gain;
        frequency *= lacunarity;
    }
    return sum;
}

// Keeps two slopes: one from the height's corner offsets, so that the returned value matches
// erodedFbm2d, and one from the gradient functions' offsets, which feeds the derivatives along
// with the portable noise.
float erodedFbm2dGradient(float x, float y, float octaves, float lacunarity, float gain, float strength, float seed,
                          float* derivative)
{
    const float damping = erosionDamping(strength);
    float sum = 0.0f;
    float gradient[2] = {0.0f, 0.0f};
    float amplitude = 1.0f;
    float frequency = 1.0f;
    // The height's slope as erodedFbm2d sums it, and the derivatives' own.
    float heightSlopeX = 0.0f;
    float heightSlopeY = 0.0f;
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    float jacobian[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        float heightSlope[2];
        float d[2];
        float hessian[3];
        float portable;
        const float n = snoiseHessian(x * frequency, y * frequency, seed, heightSlope, d, hessian, &portable);
        heightSlopeX += heightSlope[0];
        heightSlopeY += heightSlope[1];
        slopeX += d[0];
        slopeY += d[1];
        // The summed slope holds gradients at each octave's own scale, without a frequency factor,
        // so differentiating it by the position brings in the frequency once, not squared.
        for (int k = 0; k < 3; ++k)
            jacobian[k] += hessian[k] * frequency;
        sum = addOctave(sum, erodedOctave(n, amplitude, damping, heightSlopeX, heightSlopeY));
        // Must follow the updates of the slope and the Jacobian, since this octave's damping
        // already includes its own gradient.
        addErodedOctaveDerivative(portable, d, frequency, amplitude, damping, slopeX, slopeY, jacobian, gradient);
        amplitude *= gain;
        frequency *= lacunarity;
    }
    derivative[0] = gradient[0];
    derivative[1] = gradient[1];
    return sum;
}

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

// The shifted position and the next seed give y a displacement that differs from x's; with the
// same arguments as warp2dX both components would move by the same amount.
float warp2dY(float x, float y, float octaves, float lacunarity, float gain, float amount, float seed)
{
    return y + amount * fbm2d(x + kWarpOffsetX, y + kWarpOffsetY, octaves, lacunarity, gain, seed + 1.0f);
}

// The first octave lies outside the loop, so an octave count of 0 still returns it. Noise near 0
// gives the highest ridges when offset is positive, and a strong signal lets the next octave
// through: with offset 1, gain 2 and noise 0.5, the signal is 0.25 and the next weight 0.5.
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
        // Reads the previous octave's signal, so it has to come before the new noise replaces it.
        weight = signal * gain;
        weight = glsl::clamp(weight, 0.0f, 1.0f);
        signal = snoise(x * frequency, y * frequency, seed);
        signal = std::fabs(signal);
        signal = offset - signal;
        signal *= signal;
        signal *= weight;
        // Equals lacunarity^(-i * h): for lacunarity 2, h 1 and i = 2 it is 0.25. A negative
        // lacunarity makes it NaN, as glsl::pow goes through log2.
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        // The exponent scales only what is added here; the signal that sets the next weight stays
        // without it.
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
        // Unlike in ridgedMultifractal, the signal already includes the exponent, so the weight is
        // a running product that takes in each octave's spectral factor too.
        weight *= signal;
        frequency *= lacunarity;
    }
    // A fractional remainder of octaves adds nothing: only the loop decides.
    return result;
}

} // namespace orv::cpu
