#pragma once

#include "render/heightfield.h"

#include <string>

namespace orv::render {

/// A shaded relief (see ShadedRelief), 8-bit RGB.
bool writeReliefPng(const std::string& path, const Heightfield& heights, const HeightStatistics& statistics,
                    std::string& error);

/// 8-bit grey, the finite minimum black and the maximum white (see HeightScale).
bool writeGrayPng(const std::string& path, const Heightfield& heights, const HeightStatistics& statistics,
                  std::string& error);

/// 16-bit grey, the finite minimum 0 and the maximum 65535 (see HeightScale).
bool writeHeightmapPng(const std::string& path, const Heightfield& heights, const HeightStatistics& statistics,
                       std::string& error);

} // namespace orv::render
