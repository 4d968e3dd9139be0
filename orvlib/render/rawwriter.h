#pragma once

#include "render/heightfieldformat.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// Raw little-endian unsigned 16-bit heights on the content's scale (by
/// default the finite minimum 0 and the maximum 65535, see HeightScale), rows
/// top to bottom, no header.
bool writeRawR16(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// Raw little-endian IEEE 32-bit float heights, unscaled, rows top to bottom, no header.
bool writeRawF32(std::FILE* file, const HeightfieldContent& content, std::string& error);

} // namespace orv::render
