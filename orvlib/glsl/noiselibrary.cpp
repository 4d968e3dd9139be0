#include "glsl/noiselibrary.h"

#include "codegen/libraryprerequisites.h"
#include "codegen/librarytext.h"

// These texts are part of the compiler's output and are written byte for byte,
// with their holes filled. Each constant keeps its exact spelling (with a
// decimal point, with an "f" suffix, or as a plain integer that GLSL converts
// to float): changing one changes every generated shader.

namespace orv::glsl {

// 2D simplex noise with a seed: the seed is added to the permuted corner hashes
// and permuted once more.
const std::string_view kSimplexNoiseTemplate = R"glsl(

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

vec3 $mod289(vec3 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec2 $mod289(vec2 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec3 $permute(vec3 x) {
  return $mod289(((x*34.0)+1.0)*x);
}

float $snoise(vec2 v, float seed)
  {
  const vec4 C = vec4(0.211324865405187,  // (3.0-sqrt(3.0))/6.0
                      0.366025403784439,  // 0.5*(sqrt(3.0)-1.0)
                     -0.577350269189626,  // -1.0 + 2.0 * C.x
                      0.024390243902439); // 1.0 / 41.0
  // First corner
  vec2 i = floor(v + dot(v, C.yy));
  vec2 x0 = v - i + dot(i, C.xx);

  // Other corners
  vec2 i1;
  // i1.x = step(x0.y, x0.x); // x0.x > x0.y ? 1.0 : 0.0
  // i1.y = 1.0 - i1.x;
  i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
  // x0 = x0 - 0.0 + 0.0 * C.xx;
  // x1 = x0 - i1 + 1.0 * C.xx;
  // x2 = x0 - 1.0 + 2.0 * C.xx;
  vec4 x12 = x0.xyxy + C.xxzz;
  x12.xy -= i1;

  // Permutations
  i = $mod289(i); // Avoid truncation effects in permutation
  vec3 p = $permute($permute(i.y + vec3(0.0, i1.y, 1.0))
                   + i.x + vec3(0.0, i1.x, 1.0));
  p = $permute(p+vec3(seed));

  vec3 m = max(0.5 - vec3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  m = m*m;
  m = m*m;

  // Gradients: 41 points uniformly over a line, mapped onto a diamond.
  // The ring size 17*17 = 289 is close to a multiple of 41 (41*7 = 287)
  vec3 x = 2.0 * fract(p * C.www) - 1.0;
  vec3 h = abs(x) - 0.5;
  vec3 ox = floor(x + 0.5);
  vec3 a0 = x - ox;

  // Normalise gradients implicitly by scaling m
  // Approximation of: m *= inversesqrt( a0*a0 + h*h );
  m *= 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);

  // Compute final noise value at P
  vec3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  return 130.0 * dot(m, g);
}

)glsl";

// Fractal Brownian motion. The float octave count is compared against an int
// counter, so a fractional count runs up to the next whole octave.
const std::string_view kFbm2dTemplate = R"glsl(

//depends on snoise
float $fbm2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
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

)glsl";

const std::string_view kRidgedMultifractalTemplate = R"glsl(

//depends on snoise
float $ridgedmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, float gain, float seed){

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

)glsl";

// The remainder of a fractional octave count is kept commented out: only the
// loop decides how many octaves contribute.
const std::string_view kHybridMultifractalTemplate = R"glsl(

//depends on snoise
float $hybridmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, float seed){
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

)glsl";

// The parts below are written only into a shader that calls them, after the
// four above, on which they build. Each is spelt for every target alike: every
// float with a decimal point and the loops counting in float, up to the CPU's
// 1024 iterations, so that no octave count makes them run for ever.

// 3D simplex noise with a seed, after the same authors' 3D function: the seed
// is added to the permuted corner hashes and permuted once more, as in the 2D
// noise. The normalisation of the gradients is written out in place. Each
// corner's falloff reaches 0 at a squared distance of 0.5 (the original's 0.6
// reaches past the faces of its simplex): the noise is then continuous across
// every face, so that where the GPU rounds a point onto the other side of a
// face than the CPU does, the two still agree. 112 keeps the original's peak.
constexpr std::string_view kSimplexNoise3dTemplate = R"glsl(

//
// Description : Array and textureless GLSL 3D simplex noise function,
//               with a seed added like that of the 2D one.
//      Author : Ian McEwan, Ashima Arts.
//   Published : https://github.com/ashima/webgl-noise
//     License : Distributed under the MIT License.
//   Copyright : (C) 2011 Ashima Arts.
//

vec4 $mod289(vec4 x) {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec4 $permute(vec4 x) {
  return $mod289(((x*34.0)+1.0)*x);
}

float $snoise3d(vec3 v, float seed)
  {
  const vec2 C = vec2(1.0/6.0, 1.0/3.0);

  // First corner
  vec3 i = floor(v + dot(v, C.yyy));
  vec3 x0 = v - i + dot(i, C.xxx);

  // Other corners. z ranks above x only when it is greater: equal
  // components rank x, y, z, so that three equal ones still make a simplex.
  vec3 g = vec3(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  vec3 l = 1.0 - g;
  vec3 i1 = min(g.xyz, l.zxy);
  vec3 i2 = max(g.xyz, l.zxy);
  vec3 x1 = x0 - i1 + C.xxx;
  vec3 x2 = x0 - i2 + C.yyy; // 2.0*C.x = 1/3 = C.y
  vec3 x3 = x0 - 0.5;        // -1.0+3.0*C.x = -0.5

  // Permutations
  i = $mod289(i);
  vec4 p = $permute($permute($permute(
             i.z + vec4(0.0, i1.z, i2.z, 1.0))
           + i.y + vec4(0.0, i1.y, i2.y, 1.0))
           + i.x + vec4(0.0, i1.x, i2.x, 1.0));
  p = $permute(p+vec4(seed));

  // Gradients: 7x7 points over a square, mapped onto an octahedron.
  // The ring size 17*17 = 289 is close to a multiple of 49 (49*6 = 294)
  float n_ = 0.142857142857; // 1.0/7.0

  vec4 j = p - 49.0 * floor(p * n_ * n_); // mod(p,7*7)

  vec4 x_ = floor(j * n_);
  vec4 y_ = floor(j - 7.0 * x_); // mod(j,N)

  // In sevenths, which are exact: whether a point folds over onto the lower
  // half (h <= 0) does not depend on how the GPU rounds.
  vec4 x = x_ * 2.0 - 6.5;
  vec4 y = y_ * 2.0 - 6.5;
  vec4 h = 7.0 - abs(x) - abs(y);

  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);

  vec4 s0 = step(0.0, b0)*2.0 - 1.0;
  vec4 s1 = step(0.0, b1)*2.0 - 1.0;
  vec4 sh = -step(h, vec4(0.0));

  vec4 a0 = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  vec4 a1 = b1.xzyw + 7.0*s1.xzyw*sh.zzww;

  vec3 p0 = vec3(a0.xy,h.x) * n_;
  vec3 p1 = vec3(a0.zw,h.y) * n_;
  vec3 p2 = vec3(a1.xy,h.z) * n_;
  vec3 p3 = vec3(a1.zw,h.w) * n_;

  // Normalise gradients
  vec4 norm = 1.79284291400159 - 0.85373472095314 * vec4(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;

  // Mix final noise value
  vec4 m = max(0.5 - vec4(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), 0.0);
  m = m * m;
  return 112.0 * dot(m*m, vec4(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3)));
}

)glsl";

// Worley noise: one feature point per unit cell, at the cell's centre moved
// by jitter times a hashed offset in [-0.5, 0.5) on each axis; the 3x3 cells
// around the position are searched. Returns the distances to the nearest and
// the second nearest feature point.
constexpr std::string_view kCellular2dTemplate = R"glsl(

//depends on mod289 and permute
vec2 $cellular2d(vec2 pos, float jitter, float seed) {
  vec2 cell = floor(pos);
  vec2 inCell = pos - cell;
  cell = $mod289(cell);
  vec3 offsets = vec3(-1.0, 0.0, 1.0);
  vec3 column = $permute(cell.x + offsets);
  vec3 dx = offsets + 0.5 - inCell.x;
  // Squared distances, nearest first, from farther than any feature point.
  float f1 = 1e38;
  float f2 = 1e38;
  for(float j=-1.0; j<=1.0; ++j){
    vec3 p = $permute($permute(column + cell.y + j) + seed);
    vec3 fx = dx + jitter * (p * (1.0 / 289.0) - 0.5);
    vec3 fy = (j + 0.5 - inCell.y) + jitter * ($permute(p) * (1.0 / 289.0) - 0.5);
    vec3 d = fx * fx + fy * fy;
    f2 = min(f2, max(f1, d.x));
    f1 = min(f1, d.x);
    f2 = min(f2, max(f1, d.y));
    f1 = min(f1, d.y);
    f2 = min(f2, max(f1, d.z));
    f1 = min(f1, d.z);
  }
  return sqrt(vec2(f1, f2));
}

)glsl";

// The fractal sums of |noise|: billow folds each octave to 2|n| - 1, so that
// it keeps the noise's range, turbulence adds |n| as it is.
constexpr std::string_view kBillow2dTemplate = R"glsl(

//depends on snoise
float $billow2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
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

)glsl";

constexpr std::string_view kTurbulence2dTemplate = R"glsl(

//depends on snoise
float $turbulence2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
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

)glsl";

// Domain warping: the position moved by two fbm fields, the second sampled
// at an offset and with the next seed, so that the two are unrelated.
constexpr std::string_view kWarp2dTemplate = R"glsl(

//depends on fbm2d
vec2 $warp2d(vec2 pos, float octaves, float lacunarity, float gain, float amount, float seed) {
  vec2 shift = vec2($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + vec2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return pos + amount * shift;
}

)glsl";


// The gradients of the functions above with respect to their position, the
// analytic derivatives of what they compute: the lattice, the hashes and the
// gradients picked there are constant, the branches (abs, clamp, min and the
// choice of the nearest feature points) take the derivative of the operand
// they return. Spelt for every target, the loops counting in float as above.

// snoise: each corner adds norm * t^4 * dot(g, d), t = 0.5 - |d|^2 where
// positive, d the position less the corner, whose derivative is the identity.
constexpr std::string_view kSimplexGradientTemplate = R"glsl(

//depends on mod289 and permute
vec2 $orv_id_gradient_snoise(vec2 v, float seed)
  {
  const vec4 C = vec4(0.211324865405187,
                      0.366025403784439,
                     -0.577350269189626,
                      0.024390243902439);
  vec2 i = floor(v + dot(v, C.yy));
  vec2 x0 = v - i + dot(i, C.xx);
  vec2 i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
  vec4 x12 = x0.xyxy + C.xxzz;
  x12.xy -= i1;
  i = $mod289(i);
  vec3 p = $permute($permute(i.y + vec3(0.0, i1.y, 1.0))
                   + i.x + vec3(0.0, i1.x, 1.0));
  p = $permute(p+vec3(seed));
  vec3 t = max(0.5 - vec3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  vec3 t2 = t*t;
  vec3 x = 2.0 * fract(p * C.www) - 1.0;
  vec3 h = abs(x) - 0.5;
  vec3 ox = floor(x + 0.5);
  vec3 a0 = x - ox;
  vec3 norm = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
  vec3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  vec3 w = norm * (-8.0 * t2 * t * g);
  vec3 s = norm * t2 * t2;
  vec2 gradient = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * vec2(a0.x, h.x) + s.y * vec2(a0.y, h.y) + s.z * vec2(a0.z, h.z);
  return 130.0 * gradient;
}

)glsl";

// The gradient functions' gradient of snoise: the one above, what
// erodedfbm2d's height takes, with each corner's offset v - c + (c.x + c.y)
// * C.x computed from the corner itself, so that every GPU computes the
// same offsets. The sum of integers is exact and so is its product with
// C.x's upper bits (for sums below 4096), which leaves nothing that a
// compiler could regroup or fuse differently; the dot products and x0 +
// C.x - i1 above it may, by a rounding of the position's size that the
// gradient of an octave multiplies by its frequency. The cell and the
// diagonal are snoise's, whose hashes a compiler may then share with the
// height's noise at the same position: a corner's offset is the same from
// either cell beside it and the corner one cell does not share lies at the
// falloff's edge, so it matters not which of two cells or diagonals a GPU
// picks where they meet. Beside the gradient, the noise at those offsets,
// which the fractals' gradients weigh. The second derivatives and the
// gradient of snoise3d below take their offsets the same way.
constexpr std::string_view kSimplexPortableGradientSignature = R"glsl(

//depends on mod289 and permute
vec3 $orv_id_gradient_snoise_portable(vec2 v, float seed)
)glsl";

// Its first lines, which snoise's second derivatives below share: snoise's
// cell and diagonal, each corner's offset from the corner itself, the hashes
// and each corner's falloff and norm.
constexpr std::string_view kSimplexPortableCornersText = R"glsl(  {
  const vec4 C = vec4(0.211324865405187,
                      0.366025403784439,
                     -0.577350269189626,
                      0.024390243902439);
  const vec2 G = vec2(0.2113037109375, 2.11596489e-05);
  vec2 i = floor(v + dot(v, C.yy));
  vec2 x0 = v - i + dot(i, C.xx);
  vec2 i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
  float k = i.x + i.y;
  x0 = v - i + k * G.x + k * G.y;
  vec2 x1 = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  vec2 x2 = v - (i + 1.0) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  vec4 x12 = vec4(x1, x2);
  i = $mod289(i);
  vec3 p = $permute($permute(i.y + vec3(0.0, i1.y, 1.0))
                   + i.x + vec3(0.0, i1.x, 1.0));
  p = $permute(p+vec3(seed));
  vec3 t = max(0.5 - vec3(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), 0.0);
  vec3 t2 = t*t;
  vec3 x = 2.0 * fract(p * C.www) - 1.0;
  vec3 h = abs(x) - 0.5;
  vec3 ox = floor(x + 0.5);
  vec3 a0 = x - ox;
  vec3 norm = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
)glsl";

constexpr std::string_view kSimplexPortableGradientEnd = R"glsl(  vec3 g;
  g.x = a0.x * x0.x + h.x * x0.y;
  g.yz = a0.yz * x12.xz + h.yz * x12.yw;
  vec3 w = norm * (-8.0 * t2 * t * g);
  vec3 s = norm * t2 * t2;
  vec2 gradient = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * vec2(a0.x, h.x) + s.y * vec2(a0.y, h.y) + s.z * vec2(a0.z, h.z);
  return vec3(130.0 * gradient, 130.0 * (s.x * g.x + s.y * g.y + s.z * g.z));
}

)glsl";

constexpr std::string_view kSimplexPortableGradientTemplate =
    JoinedText<kSimplexPortableGradientSignature, kSimplexPortableCornersText, kSimplexPortableGradientEnd>::value;

constexpr std::string_view kFbm2dGradientTemplate = R"glsl(

//depends on the gradient of snoise
vec2 $orv_id_gradient_fbm2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
  vec2 sum = vec2(0.0);
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    sum += $orv_id_gradient_snoise_portable(pos*frequency, seed).xy*(amplitude*frequency);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)glsl";

// The weights of later octaves depend on the earlier ones' signals, so their
// gradients are carried beside them, through the clamp of the weight.
constexpr std::string_view kRidgedMultifractalGradientTemplate = R"glsl(

//depends on snoise and its gradient
vec2 $orv_id_gradient_ridgedmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, float gain, float seed){
  vec3 octave = $orv_id_gradient_snoise_portable(pos, seed);
  float noise = octave.z;
  vec2 noiseGradient = octave.xy;
  float ridge = offset - abs(noise);
  vec2 ridgeGradient = noise < 0.0 ? noiseGradient : -noiseGradient;
  float signal = ridge * ridge;
  vec2 signalGradient = 2.0 * ridge * ridgeGradient;
  vec2 result = signalGradient;
  float frequency = lacunarity;
  float weight = 1.0;
  vec2 weightGradient = vec2(0.0);
  for(float i=1.0; weight>0.001 && i<octaves && i<1024.0; ++i){
    weight = signal*gain;
    weightGradient = (weight > 0.0 && weight < 1.0) ? signalGradient*gain : vec2(0.0);
    weight = clamp(weight, 0.0, 1.0);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    noise = octave.z;
    noiseGradient = octave.xy*frequency;
    ridge = offset - abs(noise);
    ridgeGradient = noise < 0.0 ? noiseGradient : -noiseGradient;
    float squared = ridge * ridge;
    vec2 squaredGradient = 2.0 * ridge * ridgeGradient;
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

)glsl";

constexpr std::string_view kHybridMultifractalGradientTemplate = R"glsl(

//depends on snoise and its gradient
vec2 $orv_id_gradient_hybridmultifractal(vec2 pos, float octaves, float lacunarity, float h, float offset, float seed){
  vec3 octave = $orv_id_gradient_snoise_portable(pos, seed);
  float weight = octave.z + offset;
  vec2 result = octave.xy;
  vec2 weightGradient = result;
  float frequency = lacunarity;
  for(float i=1.0; i<octaves && i<1024.0; ++i) {
    weightGradient = weight < 1.0 ? weightGradient : vec2(0.0);
    weight = min(weight, 1.0);
    float exponent = pow(pow(lacunarity, i), -h);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    float signal = (octave.z + offset) * exponent;
    vec2 signalGradient = octave.xy * (frequency * exponent);
    result += weightGradient * signal + weight * signalGradient;
    weightGradient = weightGradient * signal + weight * signalGradient;
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)glsl";

// snoise3d: each corner adds 112 t^4 * dot(g, d), t = 0.5 - |d|^2 where positive.
constexpr std::string_view kSimplex3dGradientTemplate = R"glsl(

//depends on the vec4 mod289 and permute
vec3 $orv_id_gradient_snoise3d(vec3 v, float seed)
  {
  const vec2 C = vec2(1.0/6.0, 1.0/3.0);
  const vec2 G = vec2(0.16668701171875, -2.0340085e-05);
  vec3 i = floor(v + dot(v, C.yyy));
  vec3 x0 = v - i + dot(i, C.xxx);
  vec3 g = vec3(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  vec3 l = 1.0 - g;
  vec3 i1 = min(g.xyz, l.zxy);
  vec3 i2 = max(g.xyz, l.zxy);
  float k = i.x + i.y + i.z;
  x0 = v - i + k * G.x + k * G.y;
  vec3 x1 = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  vec3 x2 = v - (i + i2) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  vec3 x3 = v - (i + 1.0) + (k + 3.0) * G.x + (k + 3.0) * G.y;
  i = $mod289(i);
  vec4 p = $permute($permute($permute(
             i.z + vec4(0.0, i1.z, i2.z, 1.0))
           + i.y + vec4(0.0, i1.y, i2.y, 1.0))
           + i.x + vec4(0.0, i1.x, i2.x, 1.0));
  p = $permute(p+vec4(seed));
  float n_ = 0.142857142857;
  vec4 j = p - 49.0 * floor(p * n_ * n_);
  vec4 x_ = floor(j * n_);
  vec4 y_ = floor(j - 7.0 * x_);
  vec4 x = x_ * 2.0 - 6.5;
  vec4 y = y_ * 2.0 - 6.5;
  vec4 h = 7.0 - abs(x) - abs(y);
  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);
  vec4 s0 = step(0.0, b0)*2.0 - 1.0;
  vec4 s1 = step(0.0, b1)*2.0 - 1.0;
  vec4 sh = -step(h, vec4(0.0));
  vec4 a0 = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  vec4 a1 = b1.xzyw + 7.0*s1.xzyw*sh.zzww;
  vec3 p0 = vec3(a0.xy,h.x) * n_;
  vec3 p1 = vec3(a0.zw,h.y) * n_;
  vec3 p2 = vec3(a1.xy,h.z) * n_;
  vec3 p3 = vec3(a1.zw,h.w) * n_;
  vec4 norm = 1.79284291400159 - 0.85373472095314 * vec4(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;
  vec4 t = max(0.5 - vec4(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), 0.0);
  vec4 t2 = t * t;
  vec4 w = -8.0 * t2 * t * vec4(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3));
  vec4 s = t2 * t2;
  return 112.0 * (w.x * x0 + w.y * x1 + w.z * x2 + w.w * x3 + s.x * p0 + s.y * p1 + s.z * p2 + s.w * p3);
}

)glsl";

// The distance to a feature point changes by (position - feature) / distance
// along the position and by (feature - position) . offset / distance along
// the jitter, the feature point being the cell's centre moved by jitter times
// its hashed offset; the feature points are chosen as cellular2d chooses them.
// Columns 0 and 1: the gradients of the nearest and the second nearest
// distance; column 2: their derivatives along the jitter; 0 at a distance of 0.
constexpr std::string_view kCellular2dGradientTemplate = R"glsl(

//depends on mod289 and permute
mat3x2 $orv_id_gradient_cellular2d(vec2 pos, float jitter, float seed) {
  vec2 cell = floor(pos);
  vec2 inCell = pos - cell;
  cell = $mod289(cell);
  vec3 offsets = vec3(-1.0, 0.0, 1.0);
  vec3 column = $permute(cell.x + offsets);
  vec3 dx = offsets + 0.5 - inCell.x;
  float f1 = 1e38;
  float f2 = 1e38;
  vec4 first = vec4(0.0);
  vec4 second = vec4(0.0);
  for(float j=-1.0; j<=1.0; ++j){
    vec3 p = $permute($permute(column + cell.y + j) + seed);
    vec3 hx = p * (1.0 / 289.0) - 0.5;
    vec3 hy = $permute(p) * (1.0 / 289.0) - 0.5;
    vec3 fx = dx + jitter * hx;
    vec3 fy = (j + 0.5 - inCell.y) + jitter * hy;
    vec3 d = fx * fx + fy * fy;
    for(int k=0; k<3; ++k){
      vec4 point = vec4(fx[k], fy[k], hx[k], hy[k]);
      bool firstStays = f1 > d[k] || isnan(d[k]);
      float upper = firstStays ? f1 : d[k];
      vec4 upperPoint = firstStays ? first : point;
      bool secondStays = f2 < upper || isnan(upper);
      second = secondStays ? second : upperPoint;
      f2 = secondStays ? f2 : upper;
      bool firstKept = f1 < d[k] || isnan(d[k]);
      first = firstKept ? first : point;
      f1 = firstKept ? f1 : d[k];
    }
  }
  vec2 distances = sqrt(vec2(f1, f2));
  vec2 scale = vec2(distances.x > 0.0 ? 1.0 / distances.x : 0.0, distances.y > 0.0 ? 1.0 / distances.y : 0.0);
  return mat3x2(-first.xy * scale.x, -second.xy * scale.y,
                vec2(dot(first.xy, first.zw) * scale.x, dot(second.xy, second.zw) * scale.y));
}

)glsl";

constexpr std::string_view kBillow2dGradientTemplate = R"glsl(

//depends on snoise and its gradient
vec2 $orv_id_gradient_billow2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
  vec2 sum = vec2(0.0);
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    vec3 noise = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    vec2 octave = noise.xy*(2.0*amplitude*frequency);
    sum += noise.z < 0.0 ? -octave : octave;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)glsl";

constexpr std::string_view kTurbulence2dGradientTemplate = R"glsl(

//depends on snoise and its gradient
vec2 $orv_id_gradient_turbulence2d(vec2 pos, float octaves, float lacunarity, float gain, float seed) {
  vec2 sum = vec2(0.0);
  float amplitude = 1.0;
  float frequency = 1.0;
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    vec3 noise = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    vec2 octave = noise.xy*(amplitude*frequency);
    sum += noise.z < 0.0 ? -octave : octave;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)glsl";

// Columns 0 and 1: the derivatives of warp2d's result along the position's x
// and y; column 2: the shift that the amount scales.
constexpr std::string_view kWarp2dGradientTemplate = R"glsl(

//depends on fbm2d and its gradient
mat3x2 $orv_id_gradient_warp2d(vec2 pos, float octaves, float lacunarity, float gain, float amount, float seed) {
  vec2 shiftX = $orv_id_gradient_fbm2d(pos, octaves, lacunarity, gain, seed);
  vec2 shiftY = $orv_id_gradient_fbm2d(pos + vec2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0);
  vec2 shift = vec2($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + vec2(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return mat3x2(1.0 + amount * shiftX.x, amount * shiftY.x,
                amount * shiftX.y, 1.0 + amount * shiftY.y,
                shift);
}

)glsl";

// Fractal Brownian motion damped by the slope that the octaves so far have
// piled up: where the earlier octaves are steep, the later ones add little,
// which leaves smooth slopes and sharp, detailed ridges and valleys. The
// slope is the sum of each octave's noise gradient at its own scale, not
// multiplied by the frequency; a negative strength counts as 0.
constexpr std::string_view kErodedFbm2dTemplate = R"glsl(

//depends on snoise and its gradient
float $erodedfbm2d(vec2 pos, float octaves, float lacunarity, float gain, float strength, float seed) {
  float sum = 0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  float damping = max(strength, 0.0);
  vec2 slope = vec2(0.0);
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    vec2 p = pos*frequency;
    slope += $orv_id_gradient_snoise(p, seed);
    sum += ($snoise(p, seed)*amplitude)/(1.0 + damping*dot(slope, slope));
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)glsl";

// snoise's second derivatives (xx, xy, yy): each corner adds norm times the
// Hessian of t^4 dot(g, d), 48 t^2 dot(g, d) d d' - 8 t^3 (g d' + d g' +
// dot(g, d) I), t = 0.5 - |d|^2 where positive.
constexpr std::string_view kSimplexHessianSignature = R"glsl(

//depends on mod289 and permute
vec3 $orv_id_hessian_snoise(vec2 v, float seed)
)glsl";

constexpr std::string_view kSimplexHessianEnd = R"glsl(  vec3 dx = vec3(x0.x, x12.x, x12.z);
  vec3 dy = vec3(x0.y, x12.y, x12.w);
  vec3 g = a0 * dx + h * dy;
  vec3 curve = norm * (48.0 * t2 * g);
  vec3 bend = norm * (-8.0 * t2 * t);
  return 130.0 * vec3(dot(curve, dx*dx) + dot(bend, 2.0*a0*dx + g),
                      dot(curve, dx*dy) + dot(bend, a0*dy + h*dx),
                      dot(curve, dy*dy) + dot(bend, 2.0*h*dy + g));
}

)glsl";

constexpr std::string_view kSimplexHessianTemplate =
    JoinedText<kSimplexHessianSignature, kSimplexPortableCornersText, kSimplexHessianEnd>::value;

// Through the loop: the slope's derivative along the position is the sum of
// each octave's Hessian times its frequency, so the damping's derivative
// is 2 strength J' slope.
constexpr std::string_view kErodedFbm2dGradientTemplate = R"glsl(

//depends on snoise, its gradient and its second derivatives
vec2 $orv_id_gradient_erodedfbm2d(vec2 pos, float octaves, float lacunarity, float gain, float strength, float seed) {
  vec2 gradient = vec2(0.0);
  float amplitude = 1.0;
  float frequency = 1.0;
  float damping = max(strength, 0.0);
  vec2 slope = vec2(0.0);
  vec3 slopeJacobian = vec3(0.0);
  for(float i=0.0; i<octaves && i<1024.0; ++i){
    vec2 p = pos*frequency;
    vec3 noise = $orv_id_gradient_snoise_portable(p, seed);
    float n = noise.z;
    vec2 d = noise.xy;
    slope += d;
    slopeJacobian += $orv_id_hessian_snoise(p, seed)*frequency;
    float divisor = 1.0 + damping*dot(slope, slope);
    vec2 steepening = 2.0*vec2(slopeJacobian.x*slope.x + slopeJacobian.y*slope.y,
                               slopeJacobian.y*slope.x + slopeJacobian.z*slope.y);
    gradient += (d*frequency - ((n*damping)/divisor)*steepening)*(amplitude/divisor);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return gradient;
}

)glsl";

namespace {

struct Respelling {
    std::string_view integerForm;
    std::string_view floatForm;
};

// Each occurs once in the library. Counting in float gives the same octaves:
// the int counters are compared with a float octave count and passed to pow,
// both of which convert them to float, exactly while they stay below 2^24.
constexpr Respelling kFloatRespellings[] = {
    {"  float sum = 0;\n", "  float sum = 0.0;\n"},
    {"  float amplitude = 1;\n", "  float amplitude = 1.0;\n"},
    {"  float frequency = 1;\n", "  float frequency = 1.0;\n"},
    {"for(int i=0; i<octaves; ++i){", "for(float i=0.0; i<octaves; ++i){"},
    {"  float weight = 1;\n", "  float weight = 1.0;\n"},
    {"for(int i=1; weight>0.001f && i<octaves; ++i){", "for(float i=1.0; weight>0.001f && i<octaves; ++i){"},
    {"clamp(weight, 0, 1)", "clamp(weight, 0.0, 1.0)"},
    {"for(int i=1; i<octaves; ++i) {", "for(float i=1.0; i<octaves; ++i) {"},
};

} // namespace

namespace {

struct PartEntry {
    LibraryPart part;
    std::string_view text;
    std::string_view name;
};

// In the order of the enumeration.
constexpr PartEntry kLibraryParts[] = {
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

constexpr bool isInEnumerationOrder()
{
    std::size_t index = 0;
    for (const PartEntry& entry : kLibraryParts) {
        if (static_cast<std::size_t>(entry.part) != index++)
            return false;
    }
    return index == kLibraryPartCountWithGradients;
}

static_assert(isInEnumerationOrder(), "one entry per part, at the part's index");

} // namespace

const std::string_view kNoiseLibraryFunctionNames[6] = {"mod289", "permute", "snoise", "fbm2d",
                                                         "ridgedmultifractal", "hybridmultifractal"};

std::string fillNameHoles(std::string_view part, std::string_view prefix)
{
    std::string text;
    appendWithHolesFilled(part, kNameHole, prefix, text);
    return text;
}

std::vector<LibraryPart> LibraryParts::list() const
{
    std::vector<LibraryPart> parts;
    for (std::size_t index = 0; index < kLibraryPartCountWithGradients; ++index) {
        if (contains(static_cast<LibraryPart>(index)))
            parts.push_back(static_cast<LibraryPart>(index));
    }
    return parts;
}

LibraryParts withPrerequisites(LibraryParts parts)
{
    LibraryParts complete;
    std::vector<LibraryPart> pending = parts.list();
    while (!pending.empty()) {
        const LibraryPart part = pending.back();
        pending.pop_back();
        if (complete.contains(part))
            continue;
        complete.add(part);
        for (const LibraryPart prerequisite : listLibraryPrerequisites(part))
            pending.push_back(prerequisite);
    }
    return complete;
}

std::string_view getLibraryPartTemplate(LibraryPart part)
{
    return kLibraryParts[static_cast<std::size_t>(part)].text;
}

std::string_view getLibraryPartName(LibraryPart part)
{
    return kLibraryParts[static_cast<std::size_t>(part)].name;
}

std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts)
{
    std::vector<std::string_view> names(std::begin(kNoiseLibraryFunctionNames), std::end(kNoiseLibraryFunctionNames));
    for (const LibraryPart part : parts.list())
        names.push_back(getLibraryPartName(part));
    return names;
}

std::string getNoiseLibrary(bool floatSpelling, std::string_view prefix, LibraryParts parts)
{
    std::string text;
    for (const std::string_view part :
         {kSimplexNoiseTemplate, kFbm2dTemplate, kRidgedMultifractalTemplate, kHybridMultifractalTemplate})
        appendWithHolesFilled(part, kNameHole, prefix, text);
    if (floatSpelling) {
        for (const Respelling& respelling : kFloatRespellings) {
            const std::size_t at = text.find(respelling.integerForm);
            text.replace(at, respelling.integerForm.size(), respelling.floatForm);
        }
    }
    for (const LibraryPart part : parts.list())
        appendWithHolesFilled(getLibraryPartTemplate(part), kNameHole, prefix, text);
    return text;
}

} // namespace orv::glsl
