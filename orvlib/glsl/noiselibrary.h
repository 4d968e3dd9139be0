#pragma once

#include <string>
#include <string_view>

namespace orv::glsl {

// The fixed noise library written ahead of every generated function, in this
// order. Each text begins with two empty lines and ends with the closing brace
// of its last function, a line end and one empty line.
extern const std::string_view kSimplexNoiseText;
extern const std::string_view kFbm2dText;
extern const std::string_view kRidgedMultifractalText;
extern const std::string_view kHybridMultifractalText;

/// The four texts in order. With `floatSpelling`, for dialects that convert
/// no integer to float, every integer that meets a float is spelt as a float
/// and the loops count in float; the values computed are the same.
std::string getNoiseLibrary(bool floatSpelling);

} // namespace orv::glsl
