#pragma once

#include "optional.h"
#include "outputfile.h"
#include "render/heightfield.h"
#include "render/heightscale.h"
#include "render/shadedrelief.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace orv::render {

/// The choices among the formats of one file extension.
struct OutputOptions {
    /// `.png` only: 8-bit grey from min to max instead of the shaded relief.
    bool gray = false;
    /// `.png` and `.tif`: the 16-bit grey heightmap instead of the shaded
    /// relief or the 32-bit floats.
    bool heightmap = false;
    /// The heights that the 8- and 16-bit formats and the picture's colours
    /// span, those outside clamped; nothing for the finite minimum to maximum.
    optional<HeightRange> range;
    /// The relief's hill shading: the heights' factor (see ReliefShading).
    optional<double> exaggeration;
};

/// What a writer writes: the heights, what they hold, and how the 8- and
/// 16-bit formats and the picture's colours scale them.
struct HeightfieldContent {
    const Heightfield& heights;
    const HeightStatistics& statistics;
    const HeightScale& scale;
    /// The threads that convert the heights into the file's values, a band of
    /// rows at a time (0: one per CPU that the process may run on).
    unsigned threads = 0;
    /// The (keyword, text) fields of the file's header (listRecordFields);
    /// none for a picture.
    std::vector<std::pair<std::string, std::string>> fields = {};
    /// The record as JSON, for a format with one description field (TIFF).
    std::string description = {};
    /// The relief's hill shading.
    ReliefShading shading = {};
};

/// Writes the heights to `file`, open for writing; false, with the reason in
/// `error`, on failure.
using HeightfieldWriter = bool (*)(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// One way of writing heights to a file, chosen by the file's extension and the options.
struct HeightfieldFormat {
    const char* extension;
    bool gray;
    bool heightmap;
    /// Whether the values are the heights on a scale (8 and 16 bits), not the heights.
    bool scaled;
    const char* description;
    HeightfieldWriter write;
    /// The largest value stored: 255 or 65535 for the scaled formats, 0 for
    /// the heights as floats; nothing for a picture, which is no heightmap.
    optional<std::uint32_t> maxStored;

    bool isHeightmap() const { return maxStored.has_value(); }
    /// Whether the file's values depend on the scale: a scaled format's, the
    /// picture's colours.
    bool usesScale() const { return scaled || !isHeightmap(); }
};

/// The format for a file at `path` (its extension compared without regard to
/// case) under `options`; null, with the reason in `error`, for an unknown
/// extension or options that the extension does not take.
const HeightfieldFormat* findHeightfieldFormat(const std::string& path, const OutputOptions& options,
                                               std::string& error);

/// Writes `heights` in `format` to `file` and completes it (see OutputFile: a
/// regular file is replaced in one step, so that a failure leaves no partial
/// file and the old one intact). False, with "Couldn't write PATH: " and the
/// reason in `error`, on failure.
bool writeHeightfield(const HeightfieldFormat& format, OutputFile& file, const HeightfieldContent& content,
                      std::string& error);

/// The same, scaled from the finite minimum to the maximum.
bool writeHeightfield(const HeightfieldFormat& format, OutputFile& file, const Heightfield& heights,
                      const HeightStatistics& statistics, std::string& error);

/// The same to the file at `path`.
bool writeHeightfield(const HeightfieldFormat& format, const std::string& path, const Heightfield& heights,
                      const HeightStatistics& statistics, std::string& error);

} // namespace orv::render
