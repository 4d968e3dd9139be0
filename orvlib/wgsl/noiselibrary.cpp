/*
 * Holds the noise functions of the WGSL output as text and puts together the ones a shader needs.
 * Each template is one library part, and kParts ties it to its enumerator and to the names it
 * defines. LibraryParts::add collects a part with its prerequisites, listWithFixed turns the set
 * into a list in table order, and getNoiseLibrary appends those texts with the prefix filled into
 * their holes. The gradient parts repeat the arithmetic of the functions they differentiate, so a
 * change to a function has to be carried over to its gradient.
 */
#include "wgsl/noiselibrary.h"

#include "codegen/libraryprerequisites.h"
#include "codegen/librarytext.h"

#include <iterator>

// These texts are part of the compiler's output and are written byte for byte,
// with their holes filled. They are the GLSL library's functions in WGSL, each
// operation kept: overloads get names of their own (mod289_2, permute3, ...),
// ?: is select, a swizzle is assigned through a whole vector, a scalar meets a
// vector's built-in as a vector of it, and every loop counts at most 1024
// times, as the CPU evaluator does.

namespace orv::wgsl {

namespace {
// Finds the triangle of the skewed grid that holds v and adds up its three corners. For v = (0.3,
// 0.1) the cell is (0, 0) and x0.x > x0.y picks (1, 0) as the middle corner; the squared distances
// 0.1, 0.336 and 0.305 leave falloffs of 0.4, 0.164 and 0.195 before the fourth power. The seed
// enters through a last hash round. Hashes are whole numbers below 289, so with a whole seed from
// 0 to 414 that round's product stays under 2^24, where f32 is still exact. Other parts call
// mod289_2, mod289_3 and permute3 from here.
constexpr std::string_view kSimplexNoiseTemplate = R"wgsl(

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

fn $mod289_3(x: vec3<f32>) -> vec3<f32> {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

fn $mod289_2(x: vec2<f32>) -> vec2<f32> {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

fn $permute3(x: vec3<f32>) -> vec3<f32> {
  return $mod289_3(((x*34.0)+1.0)*x);
}

fn $snoise(v: vec2<f32>, seed: f32) -> f32
  {
  let C = vec4<f32>(0.211324865405187,  // (3.0-sqrt(3.0))/6.0
                    0.366025403784439,  // 0.5*(sqrt(3.0)-1.0)
                   -0.577350269189626,  // -1.0 + 2.0 * C.x
                    0.024390243902439); // 1.0 / 41.0
  // First corner
  var i: vec2<f32> = floor(v + dot(v, C.yy));
  let x0: vec2<f32> = v - i + dot(i, C.xx);

  // Other corners
  // x0.x > x0.y ? (1.0, 0.0) : (0.0, 1.0)
  let i1: vec2<f32> = select(vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 0.0), x0.x > x0.y);
  // x0 = x0 - 0.0 + 0.0 * C.xx;
  // x1 = x0 - i1 + 1.0 * C.xx;
  // x2 = x0 - 1.0 + 2.0 * C.xx;
  var x12: vec4<f32> = x0.xyxy + C.xxzz;
  x12 = vec4<f32>(x12.xy - i1, x12.zw);

  // Permutations
  i = $mod289_2(i); // Avoid truncation effects in permutation
  var p: vec3<f32> = $permute3($permute3(i.y + vec3<f32>(0.0, i1.y, 1.0))
                   + i.x + vec3<f32>(0.0, i1.x, 1.0));
  p = $permute3(p+vec3<f32>(seed));

  var m: vec3<f32> = max(0.5 - vec3<f32>(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), vec3<f32>(0.0));
  m = m*m;
  m = m*m;

  // Gradients: 41 points uniformly over a line, mapped onto a diamond.
  // The ring size 17*17 = 289 is close to a multiple of 41 (41*7 = 287)
  let x: vec3<f32> = 2.0 * fract(p * C.www) - 1.0;
  let h: vec3<f32> = abs(x) - 0.5;
  let ox: vec3<f32> = floor(x + 0.5);
  let a0: vec3<f32> = x - ox;

  // Normalise gradients implicitly by scaling m
  // Approximation of: m *= inversesqrt( a0*a0 + h*h );
  m *= 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);

  // Compute final noise value at P
  var g: vec3<f32>;
  g.x = a0.x * x0.x + h.x * x0.y;
  let gyz: vec2<f32> = a0.yz * x12.xz + h.yz * x12.yw;
  g = vec3<f32>(g.x, gyz);
  return 130.0 * dot(m, g);
}

)wgsl";

// Adds octaves of snoise, each at the frequency times lacunarity and the amplitude times gain of
// the one before. Lacunarity 2 and gain 0.5 give frequencies 1, 2, 4 with amplitudes 1, 0.5, 0.25;
// the sum is not divided by their total, so three octaves can reach 1.75 times the range of one.
// The octave count is compared as a float: 2.5 runs three octaves, and 0 or less returns 0. Every
// octave has the same seed. Both warp2d and its gradient call this function.
constexpr std::string_view kFbm2dTemplate = R"wgsl(

//depends on snoise
fn $fbm2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> f32 {
  var sum: f32 = 0.0;
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: i32 = 0; i < 1024 && f32(i) < octaves; i++){
    sum += $snoise(pos*frequency, seed)*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// Each octave is a squared ridge, (offset - abs(noise))^2, weighted by the octave before it, so
// that detail gathers on the ridges. With offset 1, gain 2, lacunarity 2 and h 1, a first noise of
// 0.5 gives signal 0.25 and the next weight 0.5; a second noise of 0 gives signal 0.5, which adds
// 0.25 for a result of 0.5. The weight updated at the end of the loop serves only the test against
// 0.001, as the body starts by computing it afresh. The first octave counts even when octaves is
// 0.
constexpr std::string_view kRidgedMultifractalTemplate = R"wgsl(

//depends on snoise
fn $ridgedmultifractal(pos: vec2<f32>, octaves: f32, lacunarity: f32, h: f32, offset: f32, gain: f32, seed: f32) -> f32 {

  //compute first octave
  var signal: f32 = $snoise(pos, seed);
  signal = abs(signal);
  signal = offset - signal;
  signal *= signal;
  var result: f32 = signal;
  var frequency: f32 = lacunarity;
  var weight: f32 = 1.0;
  for(var i: i32 = 1; i < 1024 && weight>0.001 && f32(i) < octaves; i++){
    weight = signal*gain;
    weight = clamp(weight, 0.0, 1.0);
    signal = $snoise(pos*frequency, seed);
    signal = abs(signal);
    signal = offset - signal;
    signal *= signal;
    signal *= weight;
    let exponent: f32 = pow(pow(lacunarity, f32(i)), -h);
    result += signal * exponent;
    // update the monotonically decreasing weight
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)wgsl";

constexpr std::string_view kHybridMultifractalTemplate = R"wgsl(

//depends on snoise
fn $hybridmultifractal(pos: vec2<f32>, octaves: f32, lacunarity: f32, h: f32, offset: f32, seed: f32) -> f32 {
  //compute first octave
  var result: f32 = $snoise(pos, seed) + offset;
  var weight: f32 = result;
  var frequency: f32 = lacunarity;
  for(var i: i32 = 1; i < 1024 && f32(i) < octaves; i++) {
    //prevent divergence
    weight = min(weight, 1.0);
    //get next higher frequency
    let exponent: f32 = pow(pow(lacunarity, f32(i)), -h); //these may perhaps be precomputed
    let signal: f32 = ($snoise(pos*frequency, seed) + offset) * exponent;
    //add it in, weighted by previous freq's local value
    result += weight * signal;
    //update the (monotonically decreasing) weighting value
    //(this is why H must specify a high fractal dimension)
    weight *= signal;
    //increase frequency
    frequency *= lacunarity;
  }
  return result;
}

)wgsl";

// The GLSL library's 3D simplex noise: each corner's falloff ends at a squared
// distance of 0.5 and equal components rank x, y, z, so that the noise is
// continuous across its simplices' faces and every device agrees.
constexpr std::string_view kSimplexNoise3dTemplate = R"wgsl(

//
// Description : Array and textureless GLSL 3D simplex noise function,
//               with a seed added like that of the 2D one.
//      Author : Ian McEwan, Ashima Arts.
//   Published : https://github.com/ashima/webgl-noise
//     License : Distributed under the MIT License.
//   Copyright : (C) 2011 Ashima Arts.
//

fn $mod289_4(x: vec4<f32>) -> vec4<f32> {
  return x - floor(x * (1.0 / 289.0)) * 289.0;
}

fn $permute4(x: vec4<f32>) -> vec4<f32> {
  return $mod289_4(((x*34.0)+1.0)*x);
}

fn $snoise3d(v: vec3<f32>, seed: f32) -> f32
  {
  let C = vec2<f32>(1.0/6.0, 1.0/3.0);

  // First corner
  var i: vec3<f32> = floor(v + dot(v, C.yyy));
  let x0: vec3<f32> = v - i + dot(i, C.xxx);

  // Other corners. z ranks above x only when it is greater: equal
  // components rank x, y, z, so that three equal ones still make a simplex.
  let g: vec3<f32> = vec3<f32>(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  let l: vec3<f32> = 1.0 - g;
  let i1: vec3<f32> = min(g.xyz, l.zxy);
  let i2: vec3<f32> = max(g.xyz, l.zxy);
  let x1: vec3<f32> = x0 - i1 + C.xxx;
  let x2: vec3<f32> = x0 - i2 + C.yyy; // 2.0*C.x = 1/3 = C.y
  let x3: vec3<f32> = x0 - 0.5;        // -1.0+3.0*C.x = -0.5

  // Permutations
  i = $mod289_3(i);
  var p: vec4<f32> = $permute4($permute4($permute4(
             i.z + vec4<f32>(0.0, i1.z, i2.z, 1.0))
           + i.y + vec4<f32>(0.0, i1.y, i2.y, 1.0))
           + i.x + vec4<f32>(0.0, i1.x, i2.x, 1.0));
  p = $permute4(p+vec4<f32>(seed));

  // Gradients: 7x7 points over a square, mapped onto an octahedron.
  // The ring size 17*17 = 289 is close to a multiple of 49 (49*6 = 294)
  let n_: f32 = 0.142857142857; // 1.0/7.0

  let j: vec4<f32> = p - 49.0 * floor(p * n_ * n_); // mod(p,7*7)

  let x_: vec4<f32> = floor(j * n_);
  let y_: vec4<f32> = floor(j - 7.0 * x_); // mod(j,N)

  // In sevenths, which are exact: whether a point folds over onto the lower
  // half (h <= 0) does not depend on how the GPU rounds.
  let x: vec4<f32> = x_ * 2.0 - 6.5;
  let y: vec4<f32> = y_ * 2.0 - 6.5;
  let h: vec4<f32> = 7.0 - abs(x) - abs(y);

  let b0: vec4<f32> = vec4<f32>(x.xy, y.xy);
  let b1: vec4<f32> = vec4<f32>(x.zw, y.zw);

  let s0: vec4<f32> = step(vec4<f32>(0.0), b0)*2.0 - 1.0;
  let s1: vec4<f32> = step(vec4<f32>(0.0), b1)*2.0 - 1.0;
  let sh: vec4<f32> = -step(h, vec4<f32>(0.0));

  let a0: vec4<f32> = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  let a1: vec4<f32> = b1.xzyw + 7.0*s1.xzyw*sh.zzww;

  var p0: vec3<f32> = vec3<f32>(a0.xy,h.x) * n_;
  var p1: vec3<f32> = vec3<f32>(a0.zw,h.y) * n_;
  var p2: vec3<f32> = vec3<f32>(a1.xy,h.z) * n_;
  var p3: vec3<f32> = vec3<f32>(a1.zw,h.w) * n_;

  // Normalise gradients
  let norm: vec4<f32> = 1.79284291400159 - 0.85373472095314 * vec4<f32>(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;

  // Mix final noise value
  var m: vec4<f32> = max(0.5 - vec4<f32>(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), vec4<f32>(0.0));
  m = m * m;
  return 112.0 * dot(m*m, vec4<f32>(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3)));
}

)wgsl";

constexpr std::string_view kCellular2dTemplate = R"wgsl(

//depends on mod289_2 and permute3
fn $cellular2d(pos: vec2<f32>, jitter: f32, seed: f32) -> vec2<f32> {
  var cell: vec2<f32> = floor(pos);
  let inCell: vec2<f32> = pos - cell;
  cell = $mod289_2(cell);
  let offsets: vec3<f32> = vec3<f32>(-1.0, 0.0, 1.0);
  let column: vec3<f32> = $permute3(cell.x + offsets);
  let dx: vec3<f32> = offsets + 0.5 - inCell.x;
  // Squared distances, nearest first, from farther than any feature point.
  var f1: f32 = 1e38;
  var f2: f32 = 1e38;
  for(var j: f32 = -1.0; j <= 1.0; j += 1.0){
    let p: vec3<f32> = $permute3($permute3(column + cell.y + j) + seed);
    let fx: vec3<f32> = dx + jitter * (p * (1.0 / 289.0) - 0.5);
    let fy: vec3<f32> = (j + 0.5 - inCell.y) + jitter * ($permute3(p) * (1.0 / 289.0) - 0.5);
    let d: vec3<f32> = fx * fx + fy * fy;
    f2 = min(f2, max(f1, d.x));
    f1 = min(f1, d.x);
    f2 = min(f2, max(f1, d.y));
    f1 = min(f1, d.y);
    f2 = min(f2, max(f1, d.z));
    f1 = min(f1, d.z);
  }
  return sqrt(vec2<f32>(f1, f2));
}

)wgsl";

// Folds each octave at zero and stretches it, so that a noise of -0.25 counts as 2 * 0.25 - 1 =
// -0.5 and a noise of 0 as -1. The result is therefore twice that of turbulence2d less the sum of
// the amplitudes: with gain 0.5 and three octaves, twice the turbulence less 1.75. An octave count
// of 0 or less gives 0, not -1, since the shift belongs to each octave.
constexpr std::string_view kBillow2dTemplate = R"wgsl(

//depends on snoise
fn $billow2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> f32 {
  var sum: f32 = 0.0;
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    sum += (2.0*abs($snoise(pos*frequency, seed)) - 1.0)*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// Sums the absolute values of the octaves, so the result is not negative as long as the gain is
// not. The fold leaves a crease wherever an octave crosses zero, and there the gradient part has
// to choose a side. A noise of -0.4 and then 0.2 with gain 0.5 gives 0.4 + 0.1 = 0.5.
constexpr std::string_view kTurbulence2dTemplate = R"wgsl(

//depends on snoise
fn $turbulence2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> f32 {
  var sum: f32 = 0.0;
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    sum += abs($snoise(pos*frequency, seed))*amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// Moves the position by two fbm2d values, one for each axis. The second is taken at an offset
// position with the seed one higher; otherwise both axes would shift by the same amount and the
// warp would run along the diagonal only. Position (1, 2) with amount 0.5 and shift (0.4, -0.2)
// becomes (1.2, 1.9), and amount 0 returns the position unchanged. The gradient part repeats the
// offset (5.2, 1.3) and the seed step, so they have to change together. One call costs two full
// runs of octaves.
constexpr std::string_view kWarp2dTemplate = R"wgsl(

//depends on fbm2d
fn $warp2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, amount: f32, seed: f32) -> vec2<f32> {
  let shift: vec2<f32> = vec2<f32>($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + vec2<f32>(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return pos + amount * shift;
}

)wgsl";

// The GLSL bodies' reduction of an angle to the nearest whole turns, then the
// Taylor series, which on [-pi, pi] is within 4e-9 of the sine and cosine:
// the float rounding of its evaluation, a few 1e-7, is all that remains.
constexpr std::string_view kTrigonometryTemplate = R"wgsl(

fn $reducedangle(angle: f32) -> f32 {
  let turns: f32 = floor(angle * 0.15915494 + 0.5);
  return angle - turns * 6.28125 - turns * 0.0019353072;
}

fn $sine(angle: f32) -> f32 {
  let x: f32 = $reducedangle(angle);
  let x2: f32 = x * x;
  return x * (1.0 + x2 * (-0.16666666666666666 + x2 * (0.008333333333333333 + x2 * (-1.984126984126984e-4
      + x2 * (2.7557319223985893e-6 + x2 * (-2.505210838544172e-8 + x2 * (1.6059043836821613e-10
      + x2 * (-7.647163731819816e-13 + x2 * 2.8114572543455206e-15))))))));
}

fn $cosine(angle: f32) -> f32 {
  let x: f32 = $reducedangle(angle);
  let x2: f32 = x * x;
  return 1.0 + x2 * (-0.5 + x2 * (0.041666666666666664 + x2 * (-0.001388888888888889 + x2 * (2.48015873015873e-5
      + x2 * (-2.755731922398589e-7 + x2 * (2.08767569878681e-9 + x2 * (-1.1470745597729725e-11
      + x2 * (4.779477332387385e-14 - x2 * 1.5619206968586225e-16))))))));
}

fn $cosinesine(angle: f32) -> vec2<f32> {
  return vec2<f32>($cosine(angle), $sine(angle));
}

)wgsl";

// The gradient of snoise: each corner adds norm * t^4 * dot(g, d), t = 0.5 -
// |d|^2 where positive, d the position less the corner.
constexpr std::string_view kSimplexGradientTemplate = R"wgsl(

//depends on mod289_2 and permute3
fn $orv_id_gradient_snoise(v: vec2<f32>, seed: f32) -> vec2<f32>
  {
  let C = vec4<f32>(0.211324865405187,
                    0.366025403784439,
                   -0.577350269189626,
                    0.024390243902439);
  var i: vec2<f32> = floor(v + dot(v, C.yy));
  let x0: vec2<f32> = v - i + dot(i, C.xx);
  let i1: vec2<f32> = select(vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 0.0), x0.x > x0.y);
  var x12: vec4<f32> = x0.xyxy + C.xxzz;
  x12 = vec4<f32>(x12.xy - i1, x12.zw);
  i = $mod289_2(i);
  var p: vec3<f32> = $permute3($permute3(i.y + vec3<f32>(0.0, i1.y, 1.0))
                   + i.x + vec3<f32>(0.0, i1.x, 1.0));
  p = $permute3(p+vec3<f32>(seed));
  let t: vec3<f32> = max(0.5 - vec3<f32>(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), vec3<f32>(0.0));
  let t2: vec3<f32> = t*t;
  let x: vec3<f32> = 2.0 * fract(p * C.www) - 1.0;
  let h: vec3<f32> = abs(x) - 0.5;
  let ox: vec3<f32> = floor(x + 0.5);
  let a0: vec3<f32> = x - ox;
  let norm: vec3<f32> = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
  let g: vec3<f32> = vec3<f32>(a0.x * x0.x + h.x * x0.y, a0.yz * x12.xz + h.yz * x12.yw);
  let w: vec3<f32> = norm * (-8.0 * t2 * t * g);
  let s: vec3<f32> = norm * t2 * t2;
  let gradient: vec2<f32> = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * vec2<f32>(a0.x, h.x) + s.y * vec2<f32>(a0.y, h.y) + s.z * vec2<f32>(a0.z, h.z);
  return 130.0 * gradient;
}

)wgsl";

// Fractal Brownian motion damped by the slope that the octaves so far have
// piled up, as the GLSL library's erodedfbm2d computes it.
constexpr std::string_view kErodedFbm2dTemplate = R"wgsl(

//depends on snoise and its gradient
fn $erodedfbm2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, strength: f32, seed: f32) -> f32 {
  var sum: f32 = 0.0;
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  let damping: f32 = max(strength, 0.0);
  var slope: vec2<f32> = vec2<f32>(0.0);
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    let p: vec2<f32> = pos*frequency;
    slope += $orv_id_gradient_snoise(p, seed);
    sum += ($snoise(p, seed)*amplitude)/(1.0 + damping*dot(slope, slope));
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// The gradient functions' gradient of snoise (.xy) and the noise at the same
// offsets (.z): the one above, what erodedfbm2d's height takes, with each
// corner's offset v - c + (c.x + c.y) * C.x computed from the corner itself,
// as in the GLSL library, so that every GPU computes the same offsets: the
// sum of integers is exact and so is its product with C.x's upper bits (for
// sums below 4096), which leaves nothing that a compiler could regroup or
// fuse differently. The cell and the diagonal are snoise's, whose hashes a
// compiler may then share with the height's noise at the same position (a
// corner's offset is the same from either cell beside it, so it matters not
// which a GPU picks where they meet). The gradient parts weigh that noise,
// not snoise's; the second derivatives and the gradient of snoise3d take
// their offsets the same way.
constexpr std::string_view kSimplexPortableGradientSignature = R"wgsl(

//depends on mod289_2 and permute3
fn $orv_id_gradient_snoise_portable(v: vec2<f32>, seed: f32) -> vec3<f32>
)wgsl";

// Its first lines, which snoise's second derivatives below share: snoise's
// cell and diagonal, each corner's offset from the corner itself, the hashes
// and each corner's falloff and norm.
constexpr std::string_view kSimplexPortableCornersText = R"wgsl(  {
  let C = vec4<f32>(0.211324865405187,
                    0.366025403784439,
                   -0.577350269189626,
                    0.024390243902439);
  let G = vec2<f32>(0.2113037109375, 2.11596489e-05);
  var i: vec2<f32> = floor(v + dot(v, C.yy));
  var x0: vec2<f32> = v - i + dot(i, C.xx);
  let i1: vec2<f32> = select(vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 0.0), x0.x > x0.y);
  let k: f32 = i.x + i.y;
  x0 = v - i + k * G.x + k * G.y;
  let x1: vec2<f32> = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  let x2: vec2<f32> = v - (i + 1.0) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  let x12: vec4<f32> = vec4<f32>(x1, x2);
  i = $mod289_2(i);
  var p: vec3<f32> = $permute3($permute3(i.y + vec3<f32>(0.0, i1.y, 1.0))
                   + i.x + vec3<f32>(0.0, i1.x, 1.0));
  p = $permute3(p+vec3<f32>(seed));
  let t: vec3<f32> = max(0.5 - vec3<f32>(dot(x0,x0), dot(x12.xy,x12.xy), dot(x12.zw,x12.zw)), vec3<f32>(0.0));
  let t2: vec3<f32> = t*t;
  let x: vec3<f32> = 2.0 * fract(p * C.www) - 1.0;
  let h: vec3<f32> = abs(x) - 0.5;
  let ox: vec3<f32> = floor(x + 0.5);
  let a0: vec3<f32> = x - ox;
  let norm: vec3<f32> = 1.79284291400159 - 0.85373472095314 * (a0*a0 + h*h);
)wgsl";

constexpr std::string_view kSimplexPortableGradientEnd = R"wgsl(  let g: vec3<f32> = vec3<f32>(a0.x * x0.x + h.x * x0.y, a0.yz * x12.xz + h.yz * x12.yw);
  let w: vec3<f32> = norm * (-8.0 * t2 * t * g);
  let s: vec3<f32> = norm * t2 * t2;
  let gradient: vec2<f32> = w.x * x0 + w.y * x12.xy + w.z * x12.zw
                + s.x * vec2<f32>(a0.x, h.x) + s.y * vec2<f32>(a0.y, h.y) + s.z * vec2<f32>(a0.z, h.z);
  return vec3<f32>(130.0 * gradient, 130.0 * (s.x * g.x + s.y * g.y + s.z * g.z));
}

)wgsl";

// One WGSL function joined from three pieces at compile time: the signature, the body's start and
// its end. The middle piece also serves the second derivatives, so renaming a local variable in
// it, or changing what it holds, affects both functions, and the closing brace stands in the end
// piece alone.
constexpr std::string_view kSimplexPortableGradientTemplate =
    JoinedText<kSimplexPortableGradientSignature, kSimplexPortableCornersText, kSimplexPortableGradientEnd>::value;

// The gradients of the other functions with respect to their position, as
// the GLSL library's gradient parts compute them, written only into a shader
// with a gradient function that calls them: the lattice, the hashes and the
// gradients picked there are constant, the branches take the derivative of
// the operand they return.
constexpr std::string_view kFbm2dGradientTemplate = R"wgsl(

//depends on the gradient of snoise
fn $orv_id_gradient_fbm2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> vec2<f32> {
  var sum: vec2<f32> = vec2<f32>(0.0);
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    sum += $orv_id_gradient_snoise_portable(pos*frequency, seed).xy*(amplitude*frequency);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// The weights of later octaves depend on the earlier ones' signals, so their
// gradients are carried beside them, through the clamp of the weight.
constexpr std::string_view kRidgedMultifractalGradientTemplate = R"wgsl(

//depends on snoise and its gradient
fn $orv_id_gradient_ridgedmultifractal(pos: vec2<f32>, octaves: f32, lacunarity: f32, h: f32, offset: f32, gain: f32, seed: f32) -> vec2<f32> {
  var octave: vec3<f32> = $orv_id_gradient_snoise_portable(pos, seed);
  var noise: f32 = octave.z;
  var noiseGradient: vec2<f32> = octave.xy;
  var ridge: f32 = offset - abs(noise);
  var ridgeGradient: vec2<f32> = select(-noiseGradient, noiseGradient, noise < 0.0);
  var signal: f32 = ridge * ridge;
  var signalGradient: vec2<f32> = 2.0 * ridge * ridgeGradient;
  var result: vec2<f32> = signalGradient;
  var frequency: f32 = lacunarity;
  var weight: f32 = 1.0;
  var weightGradient: vec2<f32> = vec2<f32>(0.0);
  for(var i: f32 = 1.0; weight>0.001 && i<octaves && i<1024.0; i += 1.0){
    weight = signal*gain;
    weightGradient = select(vec2<f32>(0.0), signalGradient*gain, weight > 0.0 && weight < 1.0);
    weight = clamp(weight, 0.0, 1.0);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    noise = octave.z;
    noiseGradient = octave.xy*frequency;
    ridge = offset - abs(noise);
    ridgeGradient = select(-noiseGradient, noiseGradient, noise < 0.0);
    let squared: f32 = ridge * ridge;
    let squaredGradient: vec2<f32> = 2.0 * ridge * ridgeGradient;
    signal = squared * weight;
    signalGradient = squaredGradient * weight + squared * weightGradient;
    let exponent: f32 = pow(pow(lacunarity, i), -h);
    result += signalGradient * exponent;
    weightGradient = weightGradient * signal + weight * signalGradient;
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)wgsl";

constexpr std::string_view kHybridMultifractalGradientTemplate = R"wgsl(

//depends on snoise and its gradient
fn $orv_id_gradient_hybridmultifractal(pos: vec2<f32>, octaves: f32, lacunarity: f32, h: f32, offset: f32, seed: f32) -> vec2<f32> {
  var octave: vec3<f32> = $orv_id_gradient_snoise_portable(pos, seed);
  var weight: f32 = octave.z + offset;
  var result: vec2<f32> = octave.xy;
  var weightGradient: vec2<f32> = result;
  var frequency: f32 = lacunarity;
  for(var i: f32 = 1.0; i<octaves && i<1024.0; i += 1.0) {
    weightGradient = select(vec2<f32>(0.0), weightGradient, weight < 1.0);
    weight = min(weight, 1.0);
    let exponent: f32 = pow(pow(lacunarity, i), -h);
    octave = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    let signal: f32 = (octave.z + offset) * exponent;
    let signalGradient: vec2<f32> = octave.xy * (frequency * exponent);
    result += weightGradient * signal + weight * signalGradient;
    weightGradient = weightGradient * signal + weight * signalGradient;
    weight *= signal;
    frequency *= lacunarity;
  }
  return result;
}

)wgsl";

// snoise3d: each corner adds 112 t^4 * dot(g, d), t = 0.5 - |d|^2 where positive.
constexpr std::string_view kSimplex3dGradientTemplate = R"wgsl(

//depends on mod289_3, mod289_4 and permute4
fn $orv_id_gradient_snoise3d(v: vec3<f32>, seed: f32) -> vec3<f32>
  {
  let C = vec2<f32>(1.0/6.0, 1.0/3.0);
  let G = vec2<f32>(0.16668701171875, -2.0340085e-05);
  var i: vec3<f32> = floor(v + dot(v, C.yyy));
  var x0: vec3<f32> = v - i + dot(i, C.xxx);
  let g: vec3<f32> = vec3<f32>(step(x0.yz, x0.xy), 1.0 - step(x0.z, x0.x));
  let l: vec3<f32> = 1.0 - g;
  let i1: vec3<f32> = min(g.xyz, l.zxy);
  let i2: vec3<f32> = max(g.xyz, l.zxy);
  let k: f32 = i.x + i.y + i.z;
  x0 = v - i + k * G.x + k * G.y;
  let x1: vec3<f32> = v - (i + i1) + (k + 1.0) * G.x + (k + 1.0) * G.y;
  let x2: vec3<f32> = v - (i + i2) + (k + 2.0) * G.x + (k + 2.0) * G.y;
  let x3: vec3<f32> = v - (i + 1.0) + (k + 3.0) * G.x + (k + 3.0) * G.y;
  i = $mod289_3(i);
  var p: vec4<f32> = $permute4($permute4($permute4(
             i.z + vec4<f32>(0.0, i1.z, i2.z, 1.0))
           + i.y + vec4<f32>(0.0, i1.y, i2.y, 1.0))
           + i.x + vec4<f32>(0.0, i1.x, i2.x, 1.0));
  p = $permute4(p+vec4<f32>(seed));
  let n_: f32 = 0.142857142857;
  let j: vec4<f32> = p - 49.0 * floor(p * n_ * n_);
  let x_: vec4<f32> = floor(j * n_);
  let y_: vec4<f32> = floor(j - 7.0 * x_);
  let x: vec4<f32> = x_ * 2.0 - 6.5;
  let y: vec4<f32> = y_ * 2.0 - 6.5;
  let h: vec4<f32> = 7.0 - abs(x) - abs(y);
  let b0: vec4<f32> = vec4<f32>(x.xy, y.xy);
  let b1: vec4<f32> = vec4<f32>(x.zw, y.zw);
  let s0: vec4<f32> = step(vec4<f32>(0.0), b0)*2.0 - 1.0;
  let s1: vec4<f32> = step(vec4<f32>(0.0), b1)*2.0 - 1.0;
  let sh: vec4<f32> = -step(h, vec4<f32>(0.0));
  let a0: vec4<f32> = b0.xzyw + 7.0*s0.xzyw*sh.xxyy;
  let a1: vec4<f32> = b1.xzyw + 7.0*s1.xzyw*sh.zzww;
  var p0: vec3<f32> = vec3<f32>(a0.xy,h.x) * n_;
  var p1: vec3<f32> = vec3<f32>(a0.zw,h.y) * n_;
  var p2: vec3<f32> = vec3<f32>(a1.xy,h.z) * n_;
  var p3: vec3<f32> = vec3<f32>(a1.zw,h.w) * n_;
  let norm: vec4<f32> = 1.79284291400159 - 0.85373472095314 * vec4<f32>(dot(p0,p0), dot(p1,p1), dot(p2,p2), dot(p3,p3));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;
  let t: vec4<f32> = max(0.5 - vec4<f32>(dot(x0,x0), dot(x1,x1), dot(x2,x2), dot(x3,x3)), vec4<f32>(0.0));
  let t2: vec4<f32> = t * t;
  let w: vec4<f32> = -8.0 * t2 * t * vec4<f32>(dot(p0,x0), dot(p1,x1), dot(p2,x2), dot(p3,x3));
  let s: vec4<f32> = t2 * t2;
  return 112.0 * (w.x * x0 + w.y * x1 + w.z * x2 + w.w * x3 + s.x * p0 + s.y * p1 + s.z * p2 + s.w * p3);
}

)wgsl";

// The distance to a feature point changes by (position - feature) / distance
// along the position and by (feature - position) . offset / distance along
// the jitter; the feature points are chosen as cellular2d chooses them, a NaN
// distance (x != x) as the CPU's min and max take it. Columns 0 and 1: the
// gradients of the nearest and the second nearest distance; column 2: their
// derivatives along the jitter; 0 at a distance of 0.
constexpr std::string_view kCellular2dGradientTemplate = R"wgsl(

//depends on mod289_2 and permute3
fn $orv_id_gradient_cellular2d(pos: vec2<f32>, jitter: f32, seed: f32) -> mat3x2<f32> {
  var cell: vec2<f32> = floor(pos);
  let inCell: vec2<f32> = pos - cell;
  cell = $mod289_2(cell);
  let offsets: vec3<f32> = vec3<f32>(-1.0, 0.0, 1.0);
  let column: vec3<f32> = $permute3(cell.x + offsets);
  let dx: vec3<f32> = offsets + 0.5 - inCell.x;
  var f1: f32 = 1e38;
  var f2: f32 = 1e38;
  var first: vec4<f32> = vec4<f32>(0.0);
  var second: vec4<f32> = vec4<f32>(0.0);
  for(var j: f32 = -1.0; j <= 1.0; j += 1.0){
    let p: vec3<f32> = $permute3($permute3(column + cell.y + j) + seed);
    var hx: vec3<f32> = p * (1.0 / 289.0) - 0.5;
    var hy: vec3<f32> = $permute3(p) * (1.0 / 289.0) - 0.5;
    var fx: vec3<f32> = dx + jitter * hx;
    var fy: vec3<f32> = (j + 0.5 - inCell.y) + jitter * hy;
    var d: vec3<f32> = fx * fx + fy * fy;
    for(var k: i32 = 0; k < 3; k++){
      let point: vec4<f32> = vec4<f32>(fx[k], fy[k], hx[k], hy[k]);
      let firstStays: bool = f1 > d[k] || d[k] != d[k];
      let upper: f32 = select(d[k], f1, firstStays);
      let upperPoint: vec4<f32> = select(point, first, firstStays);
      let secondStays: bool = f2 < upper || upper != upper;
      second = select(upperPoint, second, secondStays);
      f2 = select(upper, f2, secondStays);
      let firstKept: bool = f1 < d[k] || d[k] != d[k];
      first = select(point, first, firstKept);
      f1 = select(d[k], f1, firstKept);
    }
  }
  let distances: vec2<f32> = sqrt(vec2<f32>(f1, f2));
  let scale: vec2<f32> = vec2<f32>(select(0.0, 1.0 / distances.x, distances.x > 0.0),
                                   select(0.0, 1.0 / distances.y, distances.y > 0.0));
  return mat3x2<f32>(-first.xy * scale.x, -second.xy * scale.y,
                     vec2<f32>(dot(first.xy, first.zw) * scale.x, dot(second.xy, second.zw) * scale.y));
}

)wgsl";

// The derivative of 2 abs(n) - 1 is twice the noise's gradient, with its sign turned where the
// noise is negative; the -1 drops out. The chain rule brings in the frequency, as the noise is
// taken at pos * frequency: with gain 0.5 and lacunarity 2 the second octave's factor is 2 * 0.5 *
// 2 = 2, the same as the first one's. WGSL's select takes the value for false first, so -octave is
// the choice for negative noise. At exactly 0, where the fold has no slope of its own, the
// positive side is used.
constexpr std::string_view kBillow2dGradientTemplate = R"wgsl(

//depends on snoise and its gradient
fn $orv_id_gradient_billow2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> vec2<f32> {
  var sum: vec2<f32> = vec2<f32>(0.0);
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    let noise: vec3<f32> = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    let octave: vec2<f32> = noise.xy*(2.0*amplitude*frequency);
    sum += select(octave, -octave, noise.z < 0.0);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// As for billow2d but without the factor 2, since abs(n) is not stretched here. The sign comes
// from the noise in .z, which belongs to the same offsets as the gradient in .xy, so the two agree
// on which side of the crease a position lies. With gain 0.5 and lacunarity 2, amplitude *
// frequency stays 1, and fine octaves weigh as much in the slope as coarse ones although they add
// less to the height.
constexpr std::string_view kTurbulence2dGradientTemplate = R"wgsl(

//depends on snoise and its gradient
fn $orv_id_gradient_turbulence2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, seed: f32) -> vec2<f32> {
  var sum: vec2<f32> = vec2<f32>(0.0);
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    let noise: vec3<f32> = $orv_id_gradient_snoise_portable(pos*frequency, seed);
    let octave: vec2<f32> = noise.xy*(amplitude*frequency);
    sum += select(octave, -octave, noise.z < 0.0);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return sum;
}

)wgsl";

// Columns 0 and 1: the derivatives of warp2d's result along the position's x
// and y; column 2: the shift that the amount scales.
constexpr std::string_view kWarp2dGradientTemplate = R"wgsl(

//depends on fbm2d and its gradient
fn $orv_id_gradient_warp2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, amount: f32, seed: f32) -> mat3x2<f32> {
  let shiftX: vec2<f32> = $orv_id_gradient_fbm2d(pos, octaves, lacunarity, gain, seed);
  let shiftY: vec2<f32> = $orv_id_gradient_fbm2d(pos + vec2<f32>(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0);
  let shift: vec2<f32> = vec2<f32>($fbm2d(pos, octaves, lacunarity, gain, seed),
                    $fbm2d(pos + vec2<f32>(5.2, 1.3), octaves, lacunarity, gain, seed + 1.0));
  return mat3x2<f32>(vec2<f32>(1.0 + amount * shiftX.x, amount * shiftY.x),
                     vec2<f32>(amount * shiftX.y, 1.0 + amount * shiftY.y),
                     shift);
}

)wgsl";

// snoise's second derivatives (xx, xy, yy): each corner adds norm times the
// Hessian of t^4 dot(g, d), 48 t^2 dot(g, d) d d' - 8 t^3 (g d' + d g' +
// dot(g, d) I), t = 0.5 - |d|^2 where positive.
constexpr std::string_view kSimplexHessianSignature = R"wgsl(

//depends on mod289_2 and permute3
fn $orv_id_hessian_snoise(v: vec2<f32>, seed: f32) -> vec3<f32>
)wgsl";

// Regroups the corners' offsets by axis, so that each dot product sums over the three corners at
// once; a0 and h are the x and y parts of the corners' gradients. For t = 0.4 the factors before
// norm are 48 t^2 = 7.68 in curve, which also takes in g, and -8 t^3 = -0.512 in bend. The mixed
// term has no g of its own because the identity matrix is 0 off its diagonal. The lowest power
// left is t^2, so the second derivatives also reach 0 at the edge of a corner's reach.
constexpr std::string_view kSimplexHessianEnd = R"wgsl(  let dx: vec3<f32> = vec3<f32>(x0.x, x12.x, x12.z);
  let dy: vec3<f32> = vec3<f32>(x0.y, x12.y, x12.w);
  let g: vec3<f32> = a0 * dx + h * dy;
  let curve: vec3<f32> = norm * (48.0 * t2 * g);
  let bend: vec3<f32> = norm * (-8.0 * t2 * t);
  return 130.0 * vec3<f32>(dot(curve, dx*dx) + dot(bend, 2.0*a0*dx + g),
                           dot(curve, dx*dy) + dot(bend, a0*dy + h*dx),
                           dot(curve, dy*dy) + dot(bend, 2.0*h*dy + g));
}

)wgsl";

// Shares its cell, hashes and falloffs with the portable gradient, so the second derivatives that
// erodedfbm2d's gradient adds up belong to the very offsets its first derivatives use.
constexpr std::string_view kSimplexHessianTemplate =
    JoinedText<kSimplexHessianSignature, kSimplexPortableCornersText, kSimplexHessianEnd>::value;

// Through the loop: the slope's derivative along the position is the sum of
// each octave's Hessian times its frequency, so the damping's derivative
// is 2 strength J' slope.
constexpr std::string_view kErodedFbm2dGradientTemplate = R"wgsl(

//depends on snoise, its gradient and its second derivatives
fn $orv_id_gradient_erodedfbm2d(pos: vec2<f32>, octaves: f32, lacunarity: f32, gain: f32, strength: f32, seed: f32) -> vec2<f32> {
  var gradient: vec2<f32> = vec2<f32>(0.0);
  var amplitude: f32 = 1.0;
  var frequency: f32 = 1.0;
  let damping: f32 = max(strength, 0.0);
  var slope: vec2<f32> = vec2<f32>(0.0);
  var slopeJacobian: vec3<f32> = vec3<f32>(0.0);
  for(var i: f32 = 0.0; i<octaves && i<1024.0; i += 1.0){
    let p: vec2<f32> = pos*frequency;
    let noise: vec3<f32> = $orv_id_gradient_snoise_portable(p, seed);
    let n: f32 = noise.z;
    let d: vec2<f32> = noise.xy;
    slope += d;
    slopeJacobian += $orv_id_hessian_snoise(p, seed)*frequency;
    let divisor: f32 = 1.0 + damping*dot(slope, slope);
    let steepening: vec2<f32> = 2.0*vec2<f32>(slopeJacobian.x*slope.x + slopeJacobian.y*slope.y,
                                              slopeJacobian.y*slope.x + slopeJacobian.z*slope.y);
    gradient += (d*frequency - ((n*damping)/divisor)*steepening)*(amplitude/divisor);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return gradient;
}

)wgsl";

// One library part as the functions below look it up. Names not given in the table are empty
// views, and four is the largest number that a part has now: a part with more needs a larger
// array.
struct PartEntry {
    // Read only by the order check; the lookups go by position in the table.
    LibraryPart part;
    std::string_view text;
    /// The names the part adds, in the order of their definitions; empty
    /// after the last.
    std::string_view names[4];
};

// In the order of the enumeration.
constexpr PartEntry kParts[] = {
    {LibraryPart::Simplex2d, kSimplexNoiseTemplate, {"mod289_3", "mod289_2", "permute3", "snoise"}},
    {LibraryPart::Fbm2d, kFbm2dTemplate, {"fbm2d"}},
    {LibraryPart::RidgedMultifractal, kRidgedMultifractalTemplate, {"ridgedmultifractal"}},
    {LibraryPart::HybridMultifractal, kHybridMultifractalTemplate, {"hybridmultifractal"}},
    {LibraryPart::Simplex3d, kSimplexNoise3dTemplate, {"mod289_4", "permute4", "snoise3d"}},
    {LibraryPart::Cellular2d, kCellular2dTemplate, {"cellular2d"}},
    {LibraryPart::Billow2d, kBillow2dTemplate, {"billow2d"}},
    {LibraryPart::Turbulence2d, kTurbulence2dTemplate, {"turbulence2d"}},
    {LibraryPart::Warp2d, kWarp2dTemplate, {"warp2d"}},
    {LibraryPart::Trigonometry, kTrigonometryTemplate, {"reducedangle", "sine", "cosine", "cosinesine"}},
    {LibraryPart::SimplexGradient, kSimplexGradientTemplate, {"orv_id_gradient_snoise"}},
    {LibraryPart::ErodedFbm2d, kErodedFbm2dTemplate, {"erodedfbm2d"}},
    {LibraryPart::SimplexPortableGradient, kSimplexPortableGradientTemplate, {"orv_id_gradient_snoise_portable"}},
    {LibraryPart::Fbm2dGradient, kFbm2dGradientTemplate, {"orv_id_gradient_fbm2d"}},
    {LibraryPart::RidgedMultifractalGradient, kRidgedMultifractalGradientTemplate,
     {"orv_id_gradient_ridgedmultifractal"}},
    {LibraryPart::HybridMultifractalGradient, kHybridMultifractalGradientTemplate,
     {"orv_id_gradient_hybridmultifractal"}},
    {LibraryPart::Simplex3dGradient, kSimplex3dGradientTemplate, {"orv_id_gradient_snoise3d"}},
    {LibraryPart::Cellular2dGradient, kCellular2dGradientTemplate, {"orv_id_gradient_cellular2d"}},
    {LibraryPart::Billow2dGradient, kBillow2dGradientTemplate, {"orv_id_gradient_billow2d"}},
    {LibraryPart::Turbulence2dGradient, kTurbulence2dGradientTemplate, {"orv_id_gradient_turbulence2d"}},
    {LibraryPart::Warp2dGradient, kWarp2dGradientTemplate, {"orv_id_gradient_warp2d"}},
    {LibraryPart::SimplexHessian, kSimplexHessianTemplate, {"orv_id_hessian_snoise"}},
    {LibraryPart::ErodedFbm2dGradient, kErodedFbm2dGradientTemplate, {"orv_id_gradient_erodedfbm2d"}},
};

// Checks that every entry stands at the index of its enumerator and that the table is complete. If
// the first two entries changed places, the entry at 0 would carry the value 1 and the check would
// fail at once.
constexpr bool isInEnumerationOrder()
{
    std::size_t index = 0;
    for (const PartEntry& entry : kParts) {
        if (static_cast<std::size_t>(entry.part) != index++)
            return false;
    }
    // The loop alone would accept a table that stops early, as the entries it has are in order;
    // comparing the count catches a part missing at the end.
    return index == kLibraryPartCountWithGradients;
}

// The functions below index kParts with a part's value and no further check, so a wrong order
// would write one function's text under another's part. This turns such a slip into a build error.
static_assert(isInEnumerationOrder(), "one entry per part, at the part's index");

} // namespace

// Adds the part and, by calling itself, the prerequisites of its prerequisites, so the set holds
// everything the part's text calls as far as the lists name it. Adding a part twice changes
// nothing.
void LibraryParts::add(LibraryPart part)
{
    m_bits |= bit(part);
    // There is no test for a part already in the set, so the recursion ends only because the
    // prerequisite lists lead back to no part that is still being added. A cycle among them would
    // never return.
    for (const LibraryPart prerequisite : listLibraryPrerequisites(part))
        add(prerequisite);
}

// Goes through the parts by index rather than in the order they were added, so that equal sets
// give the same list and hence the same output text, byte for byte.
std::vector<LibraryPart> LibraryParts::listWithFixed() const
{
    std::vector<LibraryPart> parts;
    for (std::size_t index = 0; index < kLibraryPartCountWithGradients; ++index) {
        const auto part = static_cast<LibraryPart>(index);
        // Parts below kFixedLibraryPartCount are listed whether or not they were added, so even an
        // empty set yields them.
        if (index < kFixedLibraryPartCount || contains(part))
            parts.push_back(part);
    }
    return parts;
}

// Gives the names bare, without the prefix that getNoiseLibrary puts before them, in the order of
// the parts and of the definitions within each. The views point into the table's literals and stay
// valid after the call.
std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts)
{
    std::vector<std::string_view> names;
    for (const LibraryPart part : parts.listWithFixed()) {
        for (const std::string_view name : kParts[static_cast<std::size_t>(part)].names) {
            // Unused places in the array are empty and must not turn up as names: fbm2d's part
            // fills one of its four.
            if (!name.empty())
                names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string_view> listAllNoiseLibraryNames(bool gradient)
{
    // Without gradients the larger set is not used, so the names that only gradient parts define
    // stay out of the list.
    return listNoiseLibraryNames(gradient ? LibraryParts::allWithGradients() : LibraryParts::all());
}

// Appends the text of each listed part to one string, with the prefix in place of every hole.
// Definitions and calls carry the same hole, so they still match afterwards: with the prefix "t_",
// "fn $snoise(" and the call in $fbm2d both become t_snoise. An empty prefix leaves the plain
// names. The caller has to pass a set whose prerequisites are already in it, as add leaves it,
// because nothing is added here beyond the fixed parts.
std::string getNoiseLibrary(std::string_view prefix, LibraryParts parts)
{
    std::string text;
    for (const LibraryPart part : parts.listWithFixed())
        appendWithHolesFilled(kParts[static_cast<std::size_t>(part)].text, kNameHole, prefix, text);
    return text;
}

} // namespace orv::wgsl
