#pragma once

#include "render/heightfield.h"
#include "render/heightscale.h"
#include "render/shadedrelief.h"

#include <string>
#include <utility>
#include <vector>

namespace orv::render {

/// What a format writer is given beside the heights.
struct WriteContext {
    HeightStatistics statistics;
    /// How the 8- and 16-bit formats store the heights.
    HeightScale scale;
    /// The (keyword, text) fields of the file's header (listRecordFields);
    /// none for a picture.
    std::vector<std::pair<std::string, std::string>> fields;
    /// The record as JSON, for a format with one description field (TIFF).
    std::string description;
    /// The relief's hill shading.
    ReliefShading shading;

    /// The context of a file that records nothing: the scale from the
    /// statistics' minimum to maximum, the default shading.
    static WriteContext of(const HeightStatistics& statistics);
};

} // namespace orv::render
