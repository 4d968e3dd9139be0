/*
 * Keeps the HLSL source of the noise functions and their derivatives as text templates, one for
 * each LibraryPart, and assembles the parts a shader needs into one text. A caller collects parts
 * in a LibraryParts set, where adding a part also adds its prerequisites. The set is then listed
 * in enumeration order, and getNoiseLibrary appends each listed template with the prefix put into
 * its name holes. That order matters, because templates call functions of earlier ones and HLSL
 * needs a function declared before its call. The table kParts ties it together: it is indexed by
 * the enumeration's value, for texts and names alike.
 */
#include "hlsl/noiselibrary.h"

#include "codegen/libraryprerequisites.h"
#include "codegen/librarytext.h"

#include <iterator>

// These texts are part of the compiler's output and are written byte for byte,
// with their holes filled. They are the GLSL library's functions in HLSL, each
// operation kept: fract is frac, vecN is floatN, a vector made of one scalar is
// a cast; the library calls no mod (HLSL's fmod rounds towards zero), mix or
// other function whose HLSL namesake computes something else.

namespace orv::hlsl {

namespace {
// Each $ is a hole for the prefix, at definitions and calls alike. The point is skewed to find its
// cell, then three corners each add a falloff to the fourth power times a gradient picked by hash.
// For v = (0.5, 0.25), i is (0, 0) and x0 is v; x exceeds y, so i1 is (1, 0), and the corners'
// falloffs are about 0.19, 0.20 and 0.39. Equal components take the other diagonal, (0, 1). The
// seed enters through one more permute, which wraps at 289: in exact arithmetic, seed 289 hashes
// like seed 0.
constexpr std::string_view kSimplexNoiseTemplate = R"hlsl(

//modified 2014 to add support for seeds

//
// Description : Array and textureless GLSL 2D simplex noise function.
//      Author : Ian McEwan, Ashima Arts.
//     Lastmod : 2011-08-22
//   Published : https://github.com/ashima/webgl-noise
//     License : Distributed under the MIT License.
//   Copyright : (C) 2011 Ashima Arts.
//               The full licence text is published with the original source.
//

float3 $mod289(float3 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

float2 $mod289(float2 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

float3 $permute(float3 x) {
  return $mod289(((x*34.0)+1.0)*x);
}

float $snoise(float2 v, float seed)
  {
  const float4 C = float4(0.211324865405187,  // (3.0-sqrt(3.0))/6.0
                      0.366025403784439,  // 0.5*(sqrt(3.0)-1.0)
                     -0.577350269189626,  // -1.0 + 2.0 * C.x
                      0.024390243902439); // 1.0 / 41.0
  // First corner
  float2 i = floor(v + dot(v, C.yy));
  float2 x0 = v - i + dot(i, C.xx);

  // Other corners
  float2 i1;
  // i1.x = step(x0.y, x0.x); // x0.x > x0.y ? 1.0 : 0.0
  // i1.y = 1.0 - i1.x;
  i1 = (x0.x > x0.y) ? float2(1.0, 0.0) : float2(0.0, 1.0);
  // x0 = x0 - 0.0 + 0.0 * C.xx;
  // x1 = x0 - i1 + 1.0 * C.xx;
  // x2 = x0 - 1.0 + 2.0 * C.xx;
  float4 x12 = x0.xyxy + C.xxzz;
  x12.xy -= i1;

  // Permutations
  i = $mod289(i); // Avoid truncation effects in permutation
  float3 p = $permute($permute(i.y + float3(0.0, i1.y, 1.0))
                   + i.x + float3(0.0, i1.x, 1.0));
  p = $permute(p+(float3)seed);

  float3 m = max(0.5 - float3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  m = m*m;
  m = m*m;

  // Gradients: 41 points uniformly over a line, mapped onto a diamond.
  // The ring size 17*17 = 289 is close to a multiple of 41 (41*7 = 287)
  float3 x = 2.0 * frac(p * C.www) - 1.0;
  float3 h = abs(x) - 0.5;
  float3 ox = floor(x + 0.5);
  float3 a0 = x - ox;

  // Normalise gradients implicitly by scaling m
  // Approximation of: m *= inversesqrt( a0*a0 + h*h );
  m *= 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);

  // Compute final noise value at P
  float3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  return 130.0 * dot(m, g);
}

)hlsl";

// Sums octaves of snoise, all with the same seed. With octaves 3, lacunarity 2 and gain 0.5 the
// frequencies are 1, 2, 4 and the amplitudes 1, 0.5, 0.25; the sum is not normalised, so it can
// reach 1.75 times the range of one octave. A fractional count rounds up, as the test is i <
// octaves: 2.5 runs three octaves, and 0 or less returns 0. warp2d and its gradient call this
// function, so a change here moves them too.
constexpr std::string_view kFbm2dTemplate = R"hlsl(

//depends on snoise
float $fbm2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float sum = 0;
  float amplitude = 1;
  float frequency = 1;
  for(int i=0; i<octaves; ++i){ //TODO compare int performance vs float
    sum += $snoise(pos*frequency, seed)*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// The absolute value folds the noise into ridges, and each later octave is weighted by the signal
// before it. With offset 1, gain 2, lacunarity 2 and h 1, a first noise of 0.2 gives signal 0.8 *
// 0.8 = 0.64 and a weight of 1.28, clamped to 1. A second noise of -0.5 then gives signal 0.25,
// scaled by 0.5, for a result of 0.765. The product left in weight at the end of a pass serves
// only the loop's test, since the next pass starts again from signal*gain. The first octave is
// computed even when octaves is 0.
constexpr std::string_view kRidgedMultifractalTemplate = R"hlsl(

//depends on snoise
float $ridgedmultifractal(float2 pos, float octaves, float lacunarity, float h, float offset, float gain, float seed){

  //compute first octave
  float signal = $snoise(pos, seed);
  signal = abs(signal);
  signal = offset - signal;
  signal *= signal;
  float result = signal;
  float frequency = lacunarity;
  float weight = 1;
  for(int i=1; weight>0.001f && i<octaves; ++i){ //TODO get rid of magic constant
    weight = signal*gain;
    weight = clamp(weight, 0, 1);
    signal = $snoise(pos*frequency, seed);
    signal = abs(signal);
    signal = offset - signal;
    signal *= signal;
    signal *= weight;
    float exponent = pow(pow(lacunarity, i), -h);
    result += signal * exponent;
    // update the monotonically decreasing weight
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)hlsl";

constexpr std::string_view kHybridMultifractalTemplate = R"hlsl(

//depends on snoise
float $hybridmultifractal(float2 pos, float octaves, float lacunarity, float h, float offset, float seed){
  //compute first octave
  float result = $snoise(pos, seed) + offset;
  float weight = result;
  float frequency = lacunarity;
  for(int i=1; i<octaves; ++i) {
    //prevent divergence
    weight = min(weight, 1.0f);
    //get next higher frequency
    float exponent = pow(pow(lacunarity, i), -h); //these may perhaps be precomputed
    float signal = ($snoise(pos*frequency, seed) + offset) * exponent;
    //add it in, weighted by previous freq's local value
    result += weight * signal;
    //update the (monotonically decreasing) weighting value
    //(this is why H must specify a high fractal dimension)
    weight *= signal;
    //increase frequency
    frequency *= lacunarity;
  }
  /*
  //take care of remainder in ``octaves''
  float remainder = octaves - floor(octaves);
  if(remainder > 0){
    float exponent = pow(pow(lacunarity, octaves), -h);
    result += remainder * $snoise(pos*frequency, seed) * exponent; //spatial freq. is preset in loop above
  }
  */
  return result;
}

)hlsl";

// The GLSL library's 3D simplex noise: each corner's falloff ends at a squared
// distance of 0.5 and equal components rank x, y, z, so that the noise is
// continuous across its simplices' faces and every device agrees.
constexpr std::string_view kSimplexNoise3dTemplate = R"hlsl(

//
// Description : Array and textureless GLSL 3D simplex noise function,
//               with a seed added like that of the 2D one.
//      Author : Ian McEwan, Ashima Arts.
//   Published : https://github.com/ashima/webgl-noise
//     License : Distributed under the MIT License.
//   Copyright : (C) 2011 Ashima Arts.
//

float4 $mod289(float4 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

float4 $permute(float4 x) {
  return $mod289(((x*34.0)+1.0)*x);
}

float $snoise3d(float3 v, float seed)
  {
  const float2 C = float2(1.0/6.0, 1.0/3.0);

  // First corner
  float3 i = floor(v + dot(v, C.yyy));
  float3 x0 = v - i + dot(i, C.xxx);

  // Other corners. z ranks above x only when it is greater: equal
  // components rank x, y, z, so that three equal ones still make a simplex.
  float3 g = float3(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  float3 l = 1.0 - g;
  float3 i1 = min(g.xyz, l.zxy);
  float3 i2 = max(g.xyz, l.zxy);
  float3 x1 = x0 - i1 + C.xxx;
  float3 x2 = x0 - i2 + C.yyy; // 2.0*C.x = 1/3 = C.y
  float3 x3 = x0 - 0.5;        // -1.0+3.0*C.x = -0.5

  // Permutations
  i = $mod289(i);
  float4 p = $permute($permute($permute(
             i.z + float4(0.0, i1.z, i2.z, 1.0))
           + i.y + float4(0.0, i1.y, i2.y, 1.0))
           + i.x + float4(0.0, i1.x, i2.x, 1.0));
  p = $permute(p+(float4)seed);

  // Gradients: 7x7 points over a square, mapped onto an octahedron.
  // The ring size 17*17 = 289 is close to a multiple of 49 (49*6 = 294)
  float n_ = 0.142857142857; // 1.0/7.0

  float4 j = p - 49.0 * floor(p * n_ * n_); // mod(p,7*7)

  float4 x_ = floor(j * n_);
  float4 y_ = floor(j - 7.0 * x_); // mod(j,N)

  // In sevenths, which are exact: whether a point folds over onto the lower
  // half (h <= 0) does not depend on how the GPU rounds.
  float4 x = x_ * 2.0 - 6.5;
  float4 y = y_ * 2.0 - 6.5;
  float4 h = 7.0 - abs(x) - abs(y);

  float4 b0 = float4(x.xy, y.xy);
  float4 b1 = float4(x.zw, y.zw);

  float4 s0 = step(0.0, b0)*2.0 - 1.0;
  float4 s1 = step(0.0, b1)*2.0 - 1.0;
  float4 sh = -step(h, (float4)0.0);

  float4 a0 = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  float4 a1 = b1.xzyw + 7.0*s1.xzyw*sh.zzww;

  float3 p0 = float3(a0.xy,h.x) * n_;
  float3 p1 = float3(a0.zw,h.y) * n_;
  float3 p2 = float3(a1.xy,h.z) * n_;
  float3 p3 = float3(a1.zw,h.w) * n_;

  // Normalise gradients
  float4 norm = 1.79284291400159 - 0.85373472095314 * float4(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;

  // Mix final noise value
  float4 m = max(0.5 - float4(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), 0.0);
  m = m * m;
  return 112.0 * dot(m*m, float4(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3)));
}

)hlsl";

// Looks for the two nearest feature points in the 3 by 3 cells around the position and returns
// their distances, nearest first. f2 must be updated before f1, because it needs the old f1: with
// f1 = 0.2 and f2 = 0.5, a candidate of 0.1 moves 0.2 into f2 and then sets f1 to 0.1. Wrapping
// the cell leaves no seam, since permute gives 33 for both -1 and 288. Jitter 0 puts the points at
// the cell centres; jitter 1 moves them by up to half a cell along each axis.
constexpr std::string_view kCellular2dTemplate = R"hlsl(

//depends on mod289 and permute
float2 $cellular2d(float2 pos, float jitter, float seed) {
  float2 cell = floor(pos);
  float2 inCell = pos - cell;
  cell = $mod289(cell);
  float3 offsets = float3(-1.0, 0.0, 1.0);
  float3 column = $permute(cell.x + offsets);
  float3 dx = offsets + 0.5 - inCell.x;
  // Squared distances, nearest first, from farther than any feature point.
  float f1 = 1e38;
  float f2 = 1e38;
  for(float j=-1.0; j<=1.0; ++j){
    float3 p = $permute($permute(column + cell.y + j) + seed);
    float3 fx = dx + jitter * (p * (1.0 / 289.0) - 0.5);
    float3 fy = (j + 0.5 - inCell.y) + jitter * ($permute(p) * (1.0 / 289.0) - 0.5);
    float3 d = fx * fx + fy * fy;
    f2 = min(f2, max(f1, d.x));
    f1 = min(f1, d.x);
    f2 = min(f2, max(f1, d.y));
    f1 = min(f1, d.y);
    f2 = min(f2, max(f1, d.z));
    f1 = min(f1, d.z);
  }
  return sqrt(float2(f1, f2));
}

)hlsl";

// Each octave adds 2|n| - 1, so a noise of -0.25 adds -0.5 times the amplitude, and creases form
// where the noise crosses zero. The second half of the loop's test bounds the work at 1024
// octaves, however large the input. The gradient version has the same bound, and the two must
// agree on the number of octaves for the derivative to fit the height.
constexpr std::string_view kBillow2dTemplate = R"hlsl(

//depends on snoise
float $billow2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float sum = 0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    sum += (2.0*abs($snoise(pos*frequency, seed)) - 1.0)*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// Follows billow2d's loop but adds plain |n|. For equal arguments billow2d is therefore twice this
// sum less the sum of the amplitudes: with two octaves and gain 0.5, twice the turbulence minus
// 1.5.
constexpr std::string_view kTurbulence2dTemplate = R"hlsl(

//depends on snoise
float $turbulence2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float sum = 0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    sum += abs($snoise(pos*frequency, seed))*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// Moves the position by two fbm2d values, one for each axis. The second call shifts the position
// by (5.2, 1.3) and the seed by 1; with identical calls both components would be equal and points
// would move along the diagonal only. The gradient part repeats these constants, so they must
// change together. An amount of 0 returns the position itself.
constexpr std::string_view kWarp2dTemplate = R"hlsl(

//depends on fbm2d
float2 $warp2d(float2 pos, float octaves, float lacunarity, float gain, float amount, float seed) {
  float2 shift = float2($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + float2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return pos + amount * shift;
}

)hlsl";

// The gradient of snoise: each corner adds norm * t^4 * dot(g, d), t = 0.5 -
// |d|^2 where positive, d the position less the corner.
constexpr std::string_view kSimplexGradientTemplate = R"hlsl(

//depends on mod289 and permute
float2 $orv_id_gradient_snoise(float2 v, float seed)
  {
  const float4 C = float4(0.211324865405187,
                      0.366025403784439,
                     -0.577350269189626,
                      0.024390243902439);
  float2 i = floor(v + dot(v, C.yy));
  float2 x0 = v - i + dot(i, C.xx);
  float2 i1 = (x0.x > x0.y) ? float2(1.0, 0.0) : float2(0.0, 1.0);
  float4 x12 = x0.xyxy + C.xxzz;
  x12.xy -= i1;
  i = $mod289(i);
  float3 p = $permute($permute(i.y + float3(0.0, i1.y, 1.0))
                   + i.x + float3(0.0, i1.x, 1.0));
  p = $permute(p+(float3)seed);
  float3 t = max(0.5 - float3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  float3 t2 = t*t;
  float3 x = 2.0 * frac(p * C.www) - 1.0;
  float3 h = abs(x) - 0.5;
  float3 ox = floor(x + 0.5);
  float3 a0 = x - ox;
  float3 norm = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
  float3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  float3 w = norm * (-8.0 * t2 * t * g);
  float3 s = norm * t2 * t2;
  float2 gradient = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * float2(a0.x, h.x) + s.y * float2(a0.y, h.y) + s.z * float2(a0.z, h.z);
  return 130.0 * gradient;
}

)hlsl";

// The gradient functions' gradient of snoise, the GLSL library's: the one
// above (erodedfbm2d's height takes it) in snoise's cell and diagonal, with
// each corner's offset then computed from the corner itself, in a form that
// leaves a compiler nothing to regroup or fuse, so that every GPU computes
// the same offsets; .z the noise at those offsets, which the fractals'
// gradients weigh. The second derivatives and the gradient of snoise3d below
// take their offsets the same way.
constexpr std::string_view kSimplexPortableGradientSignature = R"hlsl(

//depends on mod289 and permute
float3 $orv_id_gradient_snoise_portable(float2 v, float seed)
)hlsl";

// Its first lines, which snoise's second derivatives below share: snoise's
// cell and diagonal, each corner's offset from the corner itself, the hashes
// and each corner's falloff and norm.
constexpr std::string_view kSimplexPortableCornersText = R"hlsl(  {
  const float4 C = float4(0.211324865405187,
                      0.366025403784439,
                     -0.577350269189626,
                      0.024390243902439);
  const float2 G = float2(0.2113037109375, 2.11596489e-05);
  float2 i = floor(v + dot(v, C.yy));
  float2 x0 = v - i + dot(i, C.xx);
  float2 i1 = (x0.x > x0.y) ? float2(1.0, 0.0) : float2(0.0, 1.0);
  float k = i.x + i.y;
  x0 = v - i + k * G.x + k * G.y;
  float2 x1 = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  float2 x2 = v - (i + 1.0) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  float4 x12 = float4(x1, x2);
  i = $mod289(i);
  float3 p = $permute($permute(i.y + float3(0.0, i1.y, 1.0))
                   + i.x + float3(0.0, i1.x, 1.0));
  p = $permute(p+(float3)seed);
  float3 t = max(0.5 - float3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  float3 t2 = t*t;
  float3 x = 2.0 * frac(p * C.www) - 1.0;
  float3 h = abs(x) - 0.5;
  float3 ox = floor(x + 0.5);
  float3 a0 = x - ox;
  float3 norm = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
)hlsl";

constexpr std::string_view kSimplexPortableGradientEnd = R"hlsl(  float3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  float3 w = norm * (-8.0 * t2 * t * g);
  float3 s = norm * t2 * t2;
  float2 gradient = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * float2(a0.x, h.x) + s.y * float2(a0.y, h.y) + s.z * float2(a0.z, h.z);
  return float3(130.0 * gradient, 130.0 * (s.x * g.x + s.y * g.y + s.z * g.z));
}

)hlsl";

// The pieces form one function only in this order: the signature stops before the body, the
// corners' text opens the brace, and the end returns and closes it.
constexpr std::string_view kSimplexPortableGradientTemplate =
    JoinedText<kSimplexPortableGradientSignature, kSimplexPortableCornersText, kSimplexPortableGradientEnd>::value;

// The gradients of the GLSL library, each as its GLSL text computes it, spelt
// as the parts above: the lattice, the hashes and the gradients picked there
// are constant, the branches (abs, clamp, min and the choice of the nearest
// feature points) take the derivative of the operand they return.
constexpr std::string_view kFbm2dGradientTemplate = R"hlsl(

//depends on the gradient of snoise
float2 $orv_id_gradient_fbm2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float2 sum = (float2)0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    sum += $orv_id_gradient_snoise_portable(pos*frequency, seed).xy*(amplitude*frequency);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// The weights of later octaves depend on the earlier ones' signals, so their
// gradients are carried beside them, through the clamp of the weight.
constexpr std::string_view kRidgedMultifractalGradientTemplate = R"hlsl(

//depends on snoise and its gradient
float2 $orv_id_gradient_ridgedmultifractal(float2 pos, float octaves, float lacunarity, float h, float offset, float gain, float seed){
  float3 octave = $orv_id_gradient_snoise_portable(pos, seed);
  float noise = octave.z;
  float2 noiseGradient = octave.xy;
  float ridge = offset - abs(noise);
  float2 ridgeGradient = noise < 0.0 ? noiseGradient : -noiseGradient;
  float signal = ridge * ridge;
  float2 signalGradient = 2.0 * ridge * ridgeGradient;
  float2 result = signalGradient;
  float frequency = lacunarity;
  float weight = 1.0;
  float2 weightGradient = (float2)0.0;
  for(float i=1.0; weight>0.001 && i<octaves && i<1024.0; ++i){
    weight = signal*gain;
    weightGradient = (weight > 0.0 && weight < 1.0) ? signalGradient*gain : (float2)0.0;
    weight = clamp(weight, 0.0, 1.0);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    noise = octave.z;
    noiseGradient = octave.xy*frequency;
    ridge = offset - abs(noise);
    ridgeGradient = noise < 0.0 ? noiseGradient : -noiseGradient;
    float squared = ridge * ridge;
    float2 squaredGradient = 2.0 * ridge * ridgeGradient;
    signal = squared * weight;
    signalGradient = squaredGradient * weight + squared * weightGradient;
    float exponent = pow(pow(lacunarity, i), -h);
    result += signalGradient * exponent;
    weightGradient = weightGradient * signal + weight * signalGradient;
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)hlsl";

constexpr std::string_view kHybridMultifractalGradientTemplate = R"hlsl(

//depends on snoise and its gradient
float2 $orv_id_gradient_hybridmultifractal(float2 pos, float octaves, float lacunarity, float h, float offset, float seed){
  float3 octave = $orv_id_gradient_snoise_portable(pos, seed);
  float weight = octave.z + offset;
  float2 result = octave.xy;
  float2 weightGradient = result;
  float frequency = lacunarity;
  for(float i=1.0; i<octaves && i<1024.0; ++i) {
    weightGradient = weight < 1.0 ? weightGradient : (float2)0.0;
    weight = min(weight, 1.0);
    float exponent = pow(pow(lacunarity, i), -h);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    float signal = (octave.z + offset) * exponent;
    float2 signalGradient = octave.xy * (frequency * exponent);
    result += weightGradient * signal + weight * signalGradient;
    weightGradient = weightGradient * signal + weight * signalGradient;
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)hlsl";

// snoise3d: each corner adds 112 t^4 * dot(g, d), t = 0.5 - |d|^2 where positive.
constexpr std::string_view kSimplex3dGradientTemplate = R"hlsl(

//depends on the float4 mod289 and permute
float3 $orv_id_gradient_snoise3d(float3 v, float seed)
  {
  const float2 C = float2(1.0/6.0, 1.0/3.0);
  const float2 G = float2(0.16668701171875, -2.0340085e-05);
  float3 i = floor(v + dot(v, C.yyy));
  float3 x0 = v - i + dot(i, C.xxx);
  float3 g = float3(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  float3 l = 1.0 - g;
  float3 i1 = min(g.xyz, l.zxy);
  float3 i2 = max(g.xyz, l.zxy);
  float k = i.x + i.y + i.z;
  x0 = v - i + k * G.x + k * G.y;
  float3 x1 = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  float3 x2 = v - (i + i2) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  float3 x3 = v - (i + 1.0) + (k + 3.0) * G.x + (k + 3.0) * G.y;
  i = $mod289(i);
  float4 p = $permute($permute($permute(
             i.z + float4(0.0, i1.z, i2.z, 1.0))
           + i.y + float4(0.0, i1.y, i2.y, 1.0))
           + i.x + float4(0.0, i1.x, i2.x, 1.0));
  p = $permute(p+(float4)seed);
  float n_ = 0.142857142857;
  float4 j = p - 49.0 * floor(p * n_ * n_);
  float4 x_ = floor(j * n_);
  float4 y_ = floor(j - 7.0 * x_);
  float4 x = x_ * 2.0 - 6.5;
  float4 y = y_ * 2.0 - 6.5;
  float4 h = 7.0 - abs(x) - abs(y);
  float4 b0 = float4(x.xy, y.xy);
  float4 b1 = float4(x.zw, y.zw);
  float4 s0 = step(0.0, b0)*2.0 - 1.0;
  float4 s1 = step(0.0, b1)*2.0 - 1.0;
  float4 sh = -step(h, (float4)0.0);
  float4 a0 = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  float4 a1 = b1.xzyw + 7.0*s1.xzyw*sh.zzww;
  float3 p0 = float3(a0.xy,h.x) * n_;
  float3 p1 = float3(a0.zw,h.y) * n_;
  float3 p2 = float3(a1.xy,h.z) * n_;
  float3 p3 = float3(a1.zw,h.w) * n_;
  float4 norm = 1.79284291400159 - 0.85373472095314 * float4(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;
  float4 t = max(0.5 - float4(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), 0.0);
  float4 t2 = t * t;
  float4 w = -8.0 * t2 * t * float4(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3));
  float4 s = t2 * t2;
  return 112.0 * (w.x * x0 + w.y * x1 + w.z * x2 + w.w * x3 + s.x * p0 + s.y * p1 + s.z * p2 + s.w * p3);
}

)hlsl";

// Rows 0 and 1: the gradients of the nearest and the second nearest
// distance; row 2: their derivatives along the jitter; 0 at a distance of 0.
// (The rows of a float3x2 are the columns of GLSL's mat3x2.) "point" is an
// HLSL keyword: the GLSL text's point is the candidate here.
constexpr std::string_view kCellular2dGradientTemplate = R"hlsl(

//depends on mod289 and permute
float3x2 $orv_id_gradient_cellular2d(float2 pos, float jitter, float seed) {
  float2 cell = floor(pos);
  float2 inCell = pos - cell;
  cell = $mod289(cell);
  float3 offsets = float3(-1.0, 0.0, 1.0);
  float3 column = $permute(cell.x + offsets);
  float3 dx = offsets + 0.5 - inCell.x;
  float f1 = 1e38;
  float f2 = 1e38;
  float4 first = (float4)0.0;
  float4 second = (float4)0.0;
  for(float j=-1.0; j<=1.0; ++j){
    float3 p = $permute($permute(column + cell.y + j) + seed);
    float3 hx = p * (1.0 / 289.0) - 0.5;
    float3 hy = $permute(p) * (1.0 / 289.0) - 0.5;
    float3 fx = dx + jitter * hx;
    float3 fy = (j + 0.5 - inCell.y) + jitter * hy;
    float3 d = fx * fx + fy * fy;
    for(int k=0; k<3; ++k){
      float4 candidate = float4(fx[k], fy[k], hx[k], hy[k]);
      bool firstStays = f1 > d[k] || isnan(d[k]);
      float upper = firstStays ? f1 : d[k];
      float4 upperPoint = firstStays ? first : candidate;
      bool secondStays = f2 < upper || isnan(upper);
      second = secondStays ? second : upperPoint;
      f2 = secondStays ? f2 : upper;
      bool firstKept = f1 < d[k] || isnan(d[k]);
      first = firstKept ? first : candidate;
      f1 = firstKept ? f1 : d[k];
    }
  }
  float2 distances = sqrt(float2(f1, f2));
  float2 scale = float2(distances.x > 0.0 ? 1.0 / distances.x : 0.0, distances.y > 0.0 ? 1.0 / distances.y : 0.0);
  return float3x2(-first.xy * scale.x, -second.xy * scale.y,
                float2(dot(first.xy, first.zw) * scale.x, dot(second.xy, second.zw) * scale.y));
}

)hlsl";

// The derivative of 2|n| - 1 is twice the noise's gradient, negated where the noise is below zero;
// the constant drops out. The frequency joins the factor because the noise is taken at
// pos*frequency: amplitude 0.5 at frequency 2 gives a factor of 2. At a noise of exactly 0 the
// positive side is taken. One call returns both the gradient and the noise that decides the sign,
// so the two come from the same offsets.
constexpr std::string_view kBillow2dGradientTemplate = R"hlsl(

//depends on snoise and its gradient
float2 $orv_id_gradient_billow2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float2 sum = (float2)0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    float3 noise = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    float2 octave = noise.xy*(2.0*amplitude*frequency);
    sum += noise.z < 0.0 ? -octave : octave;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// The same loop as billow2d's gradient without the factor 2, as turbulence2d adds |n| unscaled.
// With gain 0.5 and lacunarity 2, amplitude*frequency stays 1, so each octave contributes equally
// to the slope although its share of the height halves.
constexpr std::string_view kTurbulence2dGradientTemplate = R"hlsl(

//depends on snoise and its gradient
float2 $orv_id_gradient_turbulence2d(float2 pos, float octaves, float lacunarity, float gain, float seed) {
  float2 sum = (float2)0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    float3 noise = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    float2 octave = noise.xy*(amplitude*frequency);
    sum += noise.z < 0.0 ? -octave : octave;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// Rows 0 and 1: the derivatives of warp2d's result along the position's x
// and y; row 2: the shift that the amount scales.
constexpr std::string_view kWarp2dGradientTemplate = R"hlsl(

//depends on fbm2d and its gradient
float3x2 $orv_id_gradient_warp2d(float2 pos, float octaves, float lacunarity, float gain, float amount, float seed) {
  float2 shiftX = $orv_id_gradient_fbm2d(pos, octaves, lacunarity, gain, seed);
  float2 shiftY = $orv_id_gradient_fbm2d(pos + float2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0);
  float2 shift = float2($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + float2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return float3x2(1.0 + amount * shiftX.x, amount * shiftY.x,
                amount * shiftX.y, 1.0 + amount * shiftY.y,
                shift);
}

)hlsl";

// Fractal Brownian motion damped by the slope that the octaves so far have
// piled up, as the GLSL library's erodedfbm2d computes it.
constexpr std::string_view kErodedFbm2dTemplate = R"hlsl(

//depends on snoise and its gradient
float $erodedfbm2d(float2 pos, float octaves, float lacunarity, float gain, float strength, float seed) {
  float sum = 0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  float damping = max(strength, 0.0);
  float2 slope = float2(0.0, 0.0);
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    float2 p = pos*frequency;
    slope += $orv_id_gradient_snoise(p, seed);
    sum += ($snoise(p, seed)*amplitude)/(1.0 + damping*dot(slope, slope));
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)hlsl";

// snoise's second derivatives (xx, xy, yy), as the GLSL library's.
constexpr std::string_view kSimplexHessianSignature = R"hlsl(

//depends on mod289 and permute
float3 $orv_id_hessian_snoise(float2 v, float seed)
)hlsl";

// Differentiates each corner's t^4 * g twice, holding the three corners side by side in dx, dy and
// g. The first derivative contains -8 t^3 times the offset, whose own derivative brings 48 t^2
// times two offsets: that is curve, while bend keeps the -8 t^3. The diagonal terms have an extra
// g, since an offset's derivative along its own axis is 1; the mixed term has none. No t^4 term
// remains, because g is linear in the position.
constexpr std::string_view kSimplexHessianEnd = R"hlsl(  float3 dx = float3(x0.x, x12.x, x12.z);
  float3 dy = float3(x0.y, x12.y, x12.w);
  float3 g = a0 * dx + h * dy;
  float3 curve = norm * (48.0 * t2 * g);
  float3 bend = norm * (-8.0 * t2 * t);
  return 130.0 * float3(dot(curve, dx*dx) + dot(bend, 2.0*a0*dx + g),
                      dot(curve, dx*dy) + dot(bend, a0*dy + h*dx),
                      dot(curve, dy*dy) + dot(bend, 2.0*h*dy + g));
}

)hlsl";

// Shares the corners' text with the portable gradient, so both find the same cell, offsets and
// hashes for a point. The gradient of erodedfbm2d combines the two within one octave and relies on
// that; an edit to the shared text changes both functions.
constexpr std::string_view kSimplexHessianTemplate =
    JoinedText<kSimplexHessianSignature, kSimplexPortableCornersText, kSimplexHessianEnd>::value;

// Through the loop: the slope's derivative along the position is the sum of
// each octave's Hessian times its frequency, as in the GLSL library.
constexpr std::string_view kErodedFbm2dGradientTemplate = R"hlsl(

//depends on snoise, its gradient and its second derivatives
float2 $orv_id_gradient_erodedfbm2d(float2 pos, float octaves, float lacunarity, float gain, float strength, float seed) {
  float2 gradient = (float2)0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  float damping = max(strength, 0.0);
  float2 slope = (float2)0.0;
  float3 slopeJacobian = (float3)0.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    float2 p = pos*frequency;
    float3 noise = $orv_id_gradient_snoise_portable(p, seed);
    float n = noise.z;
    float2 d = noise.xy;
    slope += d;
    slopeJacobian += $orv_id_hessian_snoise(p, seed)*frequency;
    float divisor = 1.0 + damping*dot(slope, slope);
    float2 steepening = 2.0*float2(slopeJacobian.x*slope.x + slopeJacobian.y*slope.y,
                               slopeJacobian.y*slope.x + slopeJacobian.z*slope.y);
    gradient += (d*frequency - ((n*damping)/divisor)*steepening)*(amplitude/divisor);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return gradient;
}

)hlsl";

// One row of the table that maps a LibraryPart to its source and to the name it defines. Both are
// views of string literals and constants, so they stay valid for the whole run of the program.
struct PartEntry {
    // Read only by the order check below; lookups go by the row's index and never search for this
    // value.
    LibraryPart part;
    // The template with its holes still unfilled; getNoiseLibrary puts the prefix in.
    std::string_view text;
    /// The one name the part adds (Simplex2d's overloads mod289 and permute come first).
    std::string_view name;
};

// In the order of the enumeration.
constexpr PartEntry kParts[] = {
    {LibraryPart::Simplex2d, kSimplexNoiseTemplate, "snoise"},
    {LibraryPart::Fbm2d, kFbm2dTemplate, "fbm2d"},
    {LibraryPart::RidgedMultifractal, kRidgedMultifractalTemplate, "ridgedmultifractal"},
    {LibraryPart::HybridMultifractal, kHybridMultifractalTemplate, "hybridmultifractal"},
    {LibraryPart::Simplex3d, kSimplexNoise3dTemplate, "snoise3d"},
    {LibraryPart::Cellular2d, kCellular2dTemplate, "cellular2d"},
    {LibraryPart::Billow2d, kBillow2dTemplate, "billow2d"},
    {LibraryPart::Turbulence2d, kTurbulence2dTemplate, "turbulence2d"},
    {LibraryPart::Warp2d, kWarp2dTemplate, "warp2d"},
    {LibraryPart::SimplexGradient, kSimplexGradientTemplate, "orv_id_gradient_snoise"},
    {LibraryPart::SimplexPortableGradient, kSimplexPortableGradientTemplate, "orv_id_gradient_snoise_portable"},
    {LibraryPart::Fbm2dGradient, kFbm2dGradientTemplate, "orv_id_gradient_fbm2d"},
    {LibraryPart::RidgedMultifractalGradient, kRidgedMultifractalGradientTemplate,
     "orv_id_gradient_ridgedmultifractal"},
    {LibraryPart::HybridMultifractalGradient, kHybridMultifractalGradientTemplate,
     "orv_id_gradient_hybridmultifractal"},
    {LibraryPart::Simplex3dGradient, kSimplex3dGradientTemplate, "orv_id_gradient_snoise3d"},
    {LibraryPart::Cellular2dGradient, kCellular2dGradientTemplate, "orv_id_gradient_cellular2d"},
    {LibraryPart::Billow2dGradient, kBillow2dGradientTemplate, "orv_id_gradient_billow2d"},
    {LibraryPart::Turbulence2dGradient, kTurbulence2dGradientTemplate, "orv_id_gradient_turbulence2d"},
    {LibraryPart::Warp2dGradient, kWarp2dGradientTemplate, "orv_id_gradient_warp2d"},
    {LibraryPart::ErodedFbm2d, kErodedFbm2dTemplate, "erodedfbm2d"},
    {LibraryPart::SimplexHessian, kSimplexHessianTemplate, "orv_id_hessian_snoise"},
    {LibraryPart::ErodedFbm2dGradient, kErodedFbm2dGradientTemplate, "orv_id_gradient_erodedfbm2d"},
};

// Compares each row's enumeration value with its position. If the rows of Billow2d and
// Turbulence2d were swapped, position 6 would hold value 7 and the check would fail.
constexpr bool isInEnumerationOrder()
{
    std::size_t index = 0;
    for (const PartEntry& entry : kParts) {
        if (static_cast<std::size_t>(entry.part) != index++)
            return false;
    }
    // Catches a row missing at the end: the rows before it would still match their positions, but
    // the count would fall short.
    return index == kLibraryPartCountWithGradients;
}

// Without this, a part added to the enumeration but misplaced in the table would silently give a
// shader another part's text and name.
static_assert(isInEnumerationOrder(), "one entry per part, at the part's index");

} // namespace

// The parts that can be called without a gradient function, together with what they need
// themselves.
LibraryParts LibraryParts::all()
{
    // Warp2d has index 8, so the expression is (1 << 9) - 1 = 511, which sets the bits of parts 0
    // to 8. This bypasses add() and its prerequisites, which loses nothing, as these nine call
    // only one another. A plain part inserted after Warp2d would not be covered by the mask.
    LibraryParts parts((1u << (static_cast<unsigned>(LibraryPart::Warp2d) + 1)) - 1);
    // ErodedFbm2d stands behind the gradient parts in the enumeration, out of the mask's reach. It
    // goes through add() because its text calls a gradient function, which has to come along.
    parts.add(LibraryPart::ErodedFbm2d);
    return parts;
}

// Adds a part and, by recursion, whatever its prerequisites need in turn. Adding a part twice
// leaves the set unchanged. The recursion does not stop at parts already present, so the
// prerequisites must never form a cycle.
void LibraryParts::add(LibraryPart part)
{
    m_bits |= bit(part);
    for (const LibraryPart prerequisite : listLibraryPrerequisites(part))
        add(prerequisite);
}

// Lists the set in ascending enumeration order, whatever order the parts were added in. The texts
// are written in this order, so a new part must come after each part whose functions it calls.
std::vector<LibraryPart> LibraryParts::listWithFixed() const
{
    std::vector<LibraryPart> parts;
    for (std::size_t index = 0; index < kLibraryPartCountWithGradients; ++index) {
        const auto part = static_cast<LibraryPart>(index);
        // The first kFixedLibraryPartCount parts are listed even when the set lacks them, so an
        // empty set still yields those.
        if (index < kFixedLibraryPartCount || contains(part))
            parts.push_back(part);
    }
    return parts;
}

// The names as they stand after the hole, without a prefix, in the order in which the parts are
// written. They are views of literals and outlive the call.
std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts)
{
    // These two come first because a row of kParts holds a single name and Simplex2d defines
    // three. Simplex3d only adds overloads of the same two, so they need no second mention.
    std::vector<std::string_view> names{"mod289", "permute"};
    for (const LibraryPart part : parts.listWithFixed())
        names.push_back(kParts[static_cast<std::size_t>(part)].name);
    return names;
}

// The name checks use this full list and not the parts one shader calls, so whether a name is
// usable does not change when a document starts using another built-in.
std::vector<std::string_view> listAllNoiseLibraryNames()
{
    return listNoiseLibraryNames(LibraryParts::all());
}

// The wider list for shaders with a gradient function, whose extra parts define further global
// names.
std::vector<std::string_view> listAllNoiseLibraryNamesWithGradients()
{
    return listNoiseLibraryNames(LibraryParts::allWithGradients());
}

// Writes the chosen parts one after another with `prefix` in each hole: with "a_", "$snoise"
// becomes "a_snoise" in its definition and in every call, so the parts still find each other. An
// empty prefix gives the plain names. The prefix is not checked here; that is the work of
// isUsableNamePrefix and its gradient variant.
std::string getNoiseLibrary(std::string_view prefix, LibraryParts parts)
{
    std::string text;
    // The set is not completed here: a part whose prerequisites are absent would call functions
    // that the text does not define. Sets built with add() already contain them.
    for (const LibraryPart part : parts.listWithFixed())
        appendWithHolesFilled(kParts[static_cast<std::size_t>(part)].text, kNameHole, prefix, text);
    return text;
}

} // namespace orv::hlsl
