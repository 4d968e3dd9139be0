#pragma once

#include "optional.h"
#include "outputfile.h"
#include "render/heightfield.h"
#include "render/writecontext.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// The choices among the formats of one file extension.
struct OutputOptions {
    /// `.png` only: 8-bit grey from min to max instead of the shaded relief.
    bool gray = false;
    /// `.png` and `.tif`: the 16-bit grey heightmap instead of the shaded
    /// relief or the 32-bit floats.
    bool heightmap = false;
    /// The heights that the 8- and 16-bit formats and the relief's colours
    /// map onto their whole range, low to high; heights outside are clamped.
    /// Nothing for the heights' own minimum and maximum.
    optional<std::pair<double, double>> range;
    /// The relief's hill shading: the heights' factor (see ReliefShading).
    optional<double> exaggeration;
};

/// Writes the heights to `file`, open for writing; false, with the reason in
/// `error`, on failure.
using HeightfieldWriter = bool (*)(std::FILE* file, const Heightfield& heights, const WriteContext& context,
                                   std::string& error);

/// One way of writing heights to a file, chosen by the file's extension and the options.
struct HeightfieldFormat {
    const char* extension;
    bool gray;
    bool heightmap;
    const char* description;
    HeightfieldWriter write;
    /// The largest value stored: 255 or 65535 for the scaled formats, 0 for
    /// the heights as floats; nothing for a picture, which is no heightmap.
    optional<std::uint32_t> maxStored;

    bool isHeightmap() const { return maxStored.has_value(); }
    bool isScaled() const { return maxStored.value_or(1) != 0; }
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
bool writeHeightfield(const HeightfieldFormat& format, OutputFile& file, const Heightfield& heights,
                      const WriteContext& context, std::string& error);

/// The same to the file at `path`.
bool writeHeightfield(const HeightfieldFormat& format, const std::string& path, const Heightfield& heights,
                      const WriteContext& context, std::string& error);

/// The same with the context of the heights' statistics alone (WriteContext::of).
bool writeHeightfield(const HeightfieldFormat& format, const std::string& path, const Heightfield& heights,
                      const HeightStatistics& statistics, std::string& error);

} // namespace orv::render
