#pragma once

#include "render/heightfield.h"
#include "render/writecontext.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// Raw little-endian unsigned 16-bit heights, the scale's low end 0 and its
/// high end 65535 (see HeightScale), rows top to bottom, no header.
bool writeRawR16(std::FILE* file, const Heightfield& heights, const WriteContext& context, std::string& error);

/// Raw little-endian IEEE 32-bit float heights, unscaled, rows top to bottom, no header.
bool writeRawF32(std::FILE* file, const Heightfield& heights, const WriteContext& context, std::string& error);

} // namespace orv::render
