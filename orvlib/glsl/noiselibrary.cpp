#include "glsl/noiselibrary.h"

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

const std::string_view kNoiseLibraryFunctionNames[6] = {"mod289", "permute", "snoise", "fbm2d",
                                                         "ridgedmultifractal", "hybridmultifractal"};

void appendFilled(std::string_view part, std::string_view prefix, std::string& text)
{
    for (std::size_t hole = part.find(kNameHole); hole != std::string_view::npos; hole = part.find(kNameHole)) {
        text.append(part.data(), hole).append(prefix);
        part.remove_prefix(hole + 1);
    }
    text.append(part);
}

std::string fillNameHoles(std::string_view part, std::string_view prefix)
{
    std::string text;
    appendFilled(part, prefix, text);
    return text;
}

std::string getNoiseLibrary(bool floatSpelling, std::string_view prefix)
{
    std::string text;
    for (const std::string_view part :
         {kSimplexNoiseTemplate, kFbm2dTemplate, kRidgedMultifractalTemplate, kHybridMultifractalTemplate})
        appendFilled(part, prefix, text);
    if (floatSpelling) {
        for (const Respelling& respelling : kFloatRespellings) {
            const std::size_t at = text.find(respelling.integerForm);
            text.replace(at, respelling.integerForm.size(), respelling.floatForm);
        }
    }
    return text;
}

} // namespace orv::glsl
