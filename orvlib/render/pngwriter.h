#pragma once

#include "render/heightfieldformat.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// A shaded relief (see ShadedRelief), 8-bit RGB, coloured on the content's scale.
bool writeReliefPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// 8-bit grey on the content's scale (by default the finite minimum black and
/// the maximum white, see HeightScale).
bool writeGrayPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// 16-bit grey on the content's scale (by default the finite minimum 0 and the
/// maximum 65535, see HeightScale).
bool writeHeightmapPng(std::FILE* file, const HeightfieldContent& content, std::string& error);

} // namespace orv::render
