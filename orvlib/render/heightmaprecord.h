#pragma once

#include "optional.h"
#include "render/heightfield.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv::render {

/// How the values stored in a heightmap give its heights: for 8- and 16-bit
/// files `height = low + v / maxStored * (high - low)`, for float files the
/// values are the heights (maxStored 0).
struct ValueMapping {
    std::uint32_t maxStored = 0;
    double low = 0.0;
    double high = 0.0;

    /// The formula with the numbers in it: "height = -1 + v / 65535 * (2.5 - -1)",
    /// or "height = v".
    std::string getFormula() const;
};

/// Where a file lies in a set of tiles: column x from the west, row y from the
/// south, of `columns` x `rows`.
struct TilePlace {
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

/// What is known of a written heightmap, or of a set of tiles: the metadata
/// file beside it and the text fields of its header say the same.
struct HeightmapRecord {
    std::string document;
    std::string type;
    /// The file, or the tiles' name with {x} and {y}; empty in the copy a
    /// file holds of its own record, which does not depend on its name.
    std::string file;
    /// The format's description ("16-bit grey heightmap").
    std::string format;
    /// The whole region: a single file's or a set's.
    double originX = 0.0;
    double originY = 0.0;
    double extentX = 1.0;
    double extentY = 1.0;
    /// The samples of one file.
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    /// "centers" or "corners".
    std::string sampling;
    ValueMapping mapping;
    /// The heights of the file or of all tiles.
    HeightStatistics statistics;
    /// The finite heights clamped to a fixed range.
    std::uint64_t clampedCount = 0;
    /// The set's layout, for tiles; the place is that of the file being written.
    optional<TilePlace> tiles;
};

/// The record as a JSON object, one member a line, ending in a newline.
std::string writeRecordJson(const HeightmapRecord& record);

/// The record as the (keyword, text) pairs of a file header: "Software" and
/// then "orv:" keywords, numbers in their shortest exact form.
std::vector<std::pair<std::string, std::string>> listRecordFields(const HeightmapRecord& record);

/// `value` in the fewest decimal digits that read back as it, in the classic
/// locale; "nan", "inf" or "-inf" for the others.
std::string writeShortestNumber(double value);

} // namespace orv::render
