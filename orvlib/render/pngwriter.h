#pragma once

#include "render/heightfield.h"
#include "render/normalmap.h"
#include "render/writecontext.h"

#include <cstdio>
#include <string>

namespace orv::render {

// Each with the context's fields as text chunks (tEXt, or iTXt for a text
// beyond ASCII).

/// A shaded relief (see ShadedRelief), 8-bit RGB, its colours over the
/// context's scale.
bool writeReliefPng(std::FILE* file, const Heightfield& heights, const WriteContext& context, std::string& error);

/// 8-bit grey, the scale's low end black and its high end white (see
/// HeightScale: by default the finite minimum and maximum).
bool writeGrayPng(std::FILE* file, const Heightfield& heights, const WriteContext& context, std::string& error);

/// 16-bit grey, the scale's low end 0 and its high end 65535.
bool writeHeightmapPng(std::FILE* file, const Heightfield& heights, const WriteContext& context,
                       std::string& error);

/// The normal map of the heights (see NormalMap), 8-bit RGB.
bool writeNormalMapPng(std::FILE* file, const NormalMap& normals, std::uint32_t columns, std::uint32_t rows,
                       std::string& error);

} // namespace orv::render
