#pragma once

#include "render/heightfield.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// A shaded relief (see ShadedRelief), 8-bit RGB.
bool writeReliefPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                    std::string& error);

/// 8-bit grey, the finite minimum black and the maximum white (see HeightScale).
bool writeGrayPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                  std::string& error);

/// 16-bit grey, the finite minimum 0 and the maximum 65535 (see HeightScale).
bool writeHeightmapPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                       std::string& error);

} // namespace orv::render
