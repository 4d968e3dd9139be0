/*
 * Turns the record of a heightmap into a JSON object or into keyword and text pairs for a file
 * header. Both forms take the formula from ValueMapping::getFormula and their measured numbers
 * through writeShortestNumber, so shared values read alike. They part where JSON has no notation:
 * a NaN or infinity becomes null there, but stays nan, inf or -inf in the pairs. The JSON is put
 * together by hand, so a member added at the end must move the comma.
 */
#include "render/heightmaprecord.h"

#include "jsontext.h"
#include "orv.h"

#include <charconv>
#include <cmath>

namespace orv::render {

namespace {

constexpr const char* kRowOrder = "top to bottom";

// Derived from the largest stored value alone: 0 gives float32, 255 uint8 and 65535 uint16.
std::string getStoredType(const ValueMapping& mapping)
{
    if (mapping.maxStored == 0)
        return "float32";
    return mapping.maxStored <= 255 ? "uint8" : "uint16";
}

std::string jsonNumber(double value)
{
    return std::isfinite(value) ? writeShortestNumber(value) : "null";
}

std::string jsonPair(double first, double second)
{
    return "[" + jsonNumber(first) + ", " + jsonNumber(second) + "]";
}

std::string textPair(double first, double second)
{
    return writeShortestNumber(first) + " " + writeShortestNumber(second);
}

/// The statistics' numbers; nothing finite has no minimum, maximum or mean.
std::string statisticText(const HeightStatistics& statistics, double value)
{
    return statistics.finiteCount == 0 ? "none" : writeShortestNumber(value);
}

// The count decides, not the value, so that a number left in the statistics without any finite
// height is not passed off as a height.
std::string statisticJson(const HeightStatistics& statistics, double value)
{
    return statistics.finiteCount == 0 ? "null" : jsonNumber(value);
}

} // namespace

std::string writeShortestNumber(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest text of a double has at most 24 characters, as in -2.2250738585072014e-308, so
    // the buffer cannot run out and the error code needs no check.
    char text[64];
    // A float's shortest text for a value that is one (the heights and their
    // statistics): 0.3f reads as 0.3, not 0.30000001192092896.
    const float single = static_cast<float>(value);
    // The overload matters: the float one looks for the fewest digits that tell floats apart, the
    // double one for those that tell doubles apart. A value that changes on the way through float,
    // such as the double 0.1, must take the second.
    const std::to_chars_result result = static_cast<double>(single) == value
                                            ? std::to_chars(text, text + sizeof text, single)
                                            : std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; result.ptr marks the end.
    return std::string(text, result.ptr);
}

std::string ValueMapping::getFormula() const
{
    if (maxStored == 0)
        return "height = v";
    const std::string lowText = writeShortestNumber(low);
    // With low 0, high 10 and maxStored 255, a stored 51 gives 0 + 51 / 255 * 10 = 2. A negative
    // low is put in without parentheses, hence "- -1".
    return "height = " + lowText + " + v / " + std::to_string(maxStored) + " * (" + writeShortestNumber(high) +
           " - " + lowText + ")";
}

std::string writeRecordJson(const HeightmapRecord& record)
{
    const HeightStatistics& statistics = record.statistics;
    const ValueMapping& mapping = record.mapping;
    std::string mappingJson = "{\"stored\": \"" + getStoredType(mapping) + "\"";
    // Float files have no scale, so low, high and the clamped count are left out for them.
    if (mapping.maxStored != 0) {
        mappingJson += ", \"maxStored\": " + std::to_string(mapping.maxStored) + ", \"low\": " +
                       jsonNumber(mapping.low) + ", \"high\": " + jsonNumber(mapping.high) + ", \"clamped\": " +
                       std::to_string(record.clampedCount);
    }
    mappingJson += ", \"formula\": " + jsonString(mapping.getFormula()) + "}";
    std::string json = "{\n";
    json += "  \"orv\": " + jsonString(std::string(getVersion())) + ",\n";
    json += "  \"document\": " + jsonString(record.document) + ",\n";
    json += "  \"type\": " + jsonString(record.type) + ",\n";
    if (!record.file.empty())
        json += "  \"file\": " + jsonString(record.file) + ",\n";
    json += "  \"format\": " + jsonString(record.format) + ",\n";
    json += "  \"origin\": " + jsonPair(record.originX, record.originY) + ",\n";
    json += "  \"extent\": " + jsonPair(record.extentX, record.extentY) + ",\n";
    json += "  \"size\": [" + std::to_string(record.columns) + ", " + std::to_string(record.rows) + "],\n";
    json += "  \"sampling\": " + jsonString(record.sampling) + ",\n";
    json += "  \"rows\": \"" + std::string(kRowOrder) + "\",\n";
    // Describes the layout of the whole set and how x and y count; the place of a single tile is
    // given only by listRecordFields.
    if (record.tiles) {
        json += "  \"tiles\": {\"columns\": " + std::to_string(record.tiles->columns) + ", \"rows\": " +
                std::to_string(record.tiles->rows) + ", \"x\": \"west to east from 0\", \"y\": \"south to north "
                "from 0\"},\n";
    }
    json += "  \"mapping\": " + mappingJson + ",\n";
    json += "  \"min\": " + statisticJson(statistics, statistics.min) + ",\n";
    json += "  \"max\": " + statisticJson(statistics, statistics.max) + ",\n";
    json += "  \"mean\": " + statisticJson(statistics, statistics.mean) + ",\n";
    json += "  \"nan\": " + std::to_string(statistics.nanCount) + ",\n";
    json += "  \"infinite\": " + std::to_string(statistics.infiniteCount) + "\n";
    return json + "}\n";
}

// The file name, format, stored type and the clamped, NaN and infinite counts are in the JSON
// only.
std::vector<std::pair<std::string, std::string>> listRecordFields(const HeightmapRecord& record)
{
    const HeightStatistics& statistics = record.statistics;
    std::vector<std::pair<std::string, std::string>> fields = {
        {"Software", "orv " + std::string(getVersion())},
        {"orv:document", record.document},
        {"orv:type", record.type},
        {"orv:origin", textPair(record.originX, record.originY)},
        {"orv:extent", textPair(record.extentX, record.extentY)},
        {"orv:size", std::to_string(record.columns) + " " + std::to_string(record.rows)},
        {"orv:sampling", record.sampling},
        {"orv:rows", kRowOrder},
        {"orv:height", record.mapping.getFormula()},
        {"orv:min", statisticText(statistics, statistics.min)},
        {"orv:max", statisticText(statistics, statistics.max)},
        {"orv:mean", statisticText(statistics, statistics.mean)},
    };
    // The north-west tile of a set 4 wide and 3 high gets "4 3" as orv:tiles and "0 2" as
    // orv:tile, since y counts from the south.
    if (record.tiles) {
        fields.emplace_back("orv:tiles", std::to_string(record.tiles->columns) + " " +
                                             std::to_string(record.tiles->rows));
        fields.emplace_back("orv:tile", std::to_string(record.tiles->x) + " " + std::to_string(record.tiles->y));
    }
    return fields;
}

} // namespace orv::render
