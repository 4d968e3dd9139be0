#pragma once

#include "render/heightfieldformat.h"
#include "render/normalmap.h"

#include <cstdio>
#include <string>

namespace orv::render {

// Each with the content's fields as text chunks (tEXt, or iTXt for a text
// beyond ASCII).

/// A shaded relief (see ShadedRelief), 8-bit RGB, coloured on the content's scale.
bool writeReliefPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// 8-bit grey on the content's scale (by default the finite minimum black and
/// the maximum white, see HeightScale).
bool writeGrayPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// 16-bit grey on the content's scale (by default the finite minimum 0 and the
/// maximum 65535, see HeightScale).
bool writeHeightmapPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// The normal map of the heights (see NormalMap), 8-bit RGB, its rows encoded
/// on `threads` threads.
bool writeNormalMapPng(std::FILE* file, const NormalMap& normals, std::uint32_t columns, std::uint32_t rows,
                       unsigned threads, std::string& error);

} // namespace orv::render
