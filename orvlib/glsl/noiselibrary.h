#pragma once

#include <string>
#include <string_view>

namespace orv::glsl {

/// Marks, in the library's texts, the place of a prefix: in front of every
/// name of a library function, at its definitions and at every call (one in a
/// commented-out line too, so that it stays right if restored). No GLSL text
/// contains the character.
constexpr char kNameHole = '$';

// The fixed noise library written ahead of every generated function, in this
// order, with holes for the prefix. Each text begins with two empty lines and
// ends with the closing brace of its last function, a line end and one empty
// line.
extern const std::string_view kSimplexNoiseTemplate;
extern const std::string_view kFbm2dTemplate;
extern const std::string_view kRidgedMultifractalTemplate;
extern const std::string_view kHybridMultifractalTemplate;

/// The global names the library defines, unprefixed, in the order of their
/// first definitions (mod289 has two overloads).
extern const std::string_view kNoiseLibraryFunctionNames[6];

/// `part` with `prefix` in each of its holes.
std::string fillNameHoles(std::string_view part, std::string_view prefix);

/// The four texts in order, with `prefix` in front of the library's names
/// (none: the text every shader has always started with). With
/// `floatSpelling`, for dialects that convert no integer to float, every
/// integer that meets a float is spelt as a float and the loops count in
/// float; the values computed are the same.
std::string getNoiseLibrary(bool floatSpelling, std::string_view prefix = {});

} // namespace orv::glsl
