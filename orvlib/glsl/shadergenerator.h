#pragma once

#include "glsl/target.h"

#include <string>

namespace orv {
class InputLink;
class OutputLink;
} // namespace orv

namespace orv::glsl {

/// The whole shader: the target's preamble, the noise library, then the function
/// `void functionName(in vec2 pos, out float height)` whose body is the inlined
/// graph between `positionInput`, fed by the position, and `heightOutput`,
/// whose value becomes the height. Writes nothing itself; a module type without
/// a body is reported on standard error by the generator.
std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           Target target = Target::Glsl);

} // namespace orv::glsl
