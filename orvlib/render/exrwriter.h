#pragma once

#include "render/heightfield.h"

#include <string>

namespace orv::render {

/// OpenEXR, one 32-bit float channel "Y" holding the heights unscaled (NaN and
/// infinities as they are), first scan line the top row.
bool writeExr(const std::string& path, const Heightfield& heights, const HeightStatistics& statistics,
              std::string& error);

} // namespace orv::render
