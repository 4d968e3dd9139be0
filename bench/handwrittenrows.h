#pragma once

#include <cstddef>

// The terrain example and a 6-octave fbm written by hand the way the
// evaluator's block loops are: each octave a loop over a row of points,
// compiled with the block runner's options for AVX2. Only for processors with
// AVX2 (isAvailable).
namespace handwritten {

bool isAvailable();
/// Heights of the points (x[c], y) for c below n into out; n at most kMaxRow.
constexpr std::size_t kMaxRow = 4096;
void terrainRow(const float* x, float y, float* out, std::size_t n);
void fbmRow(const float* x, float y, float* out, std::size_t n);

} // namespace handwritten
