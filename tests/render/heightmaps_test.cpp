// Heightmaps for terrain tools, through the command line: regions and tiles
// that join, the record of what was written, TIFF, rectangles, a fixed range.

#include "support/runorv.h"

#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using orvtest::RunResult;

const std::string kTerrain = ORV_EXAMPLES "/terrain.orv.json";

std::vector<float> readFloats(const std::string& path)
{
    const std::string bytes = orvtest::readText(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

std::vector<std::uint16_t> readWords(const std::string& path)
{
    const std::string bytes = orvtest::readText(path);
    std::vector<std::uint16_t> values(bytes.size() / 2);
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                                   static_cast<unsigned char>(bytes[2 * index + 1]) << 8);
    return values;
}

/// The values of a file of `columns` x `rows`, rows from the top.
template <typename Value>
struct Grid {
    std::vector<Value> values;
    std::size_t columns = 0;
    std::size_t rows = 0;

    Value at(std::size_t column, std::size_t rowFromTop) const { return values.at(rowFromTop * columns + column); }
    std::vector<Value> column(std::size_t index) const
    {
        std::vector<Value> result;
        for (std::size_t row = 0; row < rows; ++row)
            result.push_back(at(index, row));
        return result;
    }
    std::vector<Value> row(std::size_t index) const
    {
        return {values.begin() + static_cast<std::ptrdiff_t>(index * columns),
                values.begin() + static_cast<std::ptrdiff_t>((index + 1) * columns)};
    }
    /// The part from `column`, `rowFromTop` on of `width` x `height`.
    Grid window(std::size_t column, std::size_t rowFromTop, std::size_t width, std::size_t height) const
    {
        Grid part{{}, width, height};
        for (std::size_t row = 0; row < height; ++row)
            for (std::size_t index = 0; index < width; ++index)
                part.values.push_back(at(column + index, rowFromTop + row));
        return part;
    }
};

/// The bits of floats, so that equality is bit for bit and NaN equals itself.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

class HeightmapsTest : public ::testing::Test {
protected:
    std::string in(const std::string& name) const { return m_folder.path() + "/" + name; }

    /// Renders the example terrain to `name` in the test's folder; fails the
    /// test when orv fails.
    RunResult render(const std::string& name, std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--render", in(name)});
        arguments.push_back(kTerrain);
        RunResult result = orvtest::runOrv(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    Grid<std::uint32_t> renderFloats(const std::string& name, std::size_t columns, std::size_t rows,
                                     const std::vector<std::string>& arguments) const
    {
        render(name, arguments);
        Grid<std::uint32_t> grid{bitsOf(readFloats(in(name))), columns, rows};
        EXPECT_EQ(grid.values.size(), columns * rows) << name;
        return grid;
    }

    Grid<std::uint16_t> renderWords(const std::string& name, std::size_t columns, std::size_t rows,
                                    const std::vector<std::string>& arguments) const
    {
        render(name, arguments);
        Grid<std::uint16_t> grid{readWords(in(name)), columns, rows};
        EXPECT_EQ(grid.values.size(), columns * rows) << name;
        return grid;
    }

private:
    orvtest::TempDirectory m_folder;
};

/// The number after `"key": ` in a record's JSON text; NaN when it is not there.
double findNumber(const std::string& json, const std::string& key)
{
    const std::size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

const std::vector<std::string> kDevices = {"cpu", "gpu"};

// Regions side by side, sampled at corners, share their edges' samples bit
// for bit: the floats, and the words of a common range.
TEST_F(HeightmapsTest, NeighbouringRegionsSampledAtCornersShareTheirEdges)
{
    const std::vector<std::string> corners = {"--sampling", "corners", "--size", "9", "7", "--extent", "1.5", "1"};
    for (const std::string& device : kDevices) {
        SCOPED_TRACE(device);
        std::vector<std::string> arguments = corners;
        arguments.insert(arguments.end(), {"--device", device});
        const auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> all = arguments;
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        const Grid<std::uint32_t> here = renderFloats("here.f32", 9, 7, with({"--origin", "2", "-1"}));
        const Grid<std::uint32_t> east = renderFloats("east.f32", 9, 7, with({"--origin", "3.5", "-1"}));
        const Grid<std::uint32_t> north = renderFloats("north.f32", 9, 7, with({"--origin", "2", "0"}));
        EXPECT_EQ(here.column(8), east.column(0));
        EXPECT_EQ(here.row(0), north.row(6));
        EXPECT_NE(here.column(0), east.column(0));
        const Grid<std::uint16_t> hereWords =
            renderWords("here.r16", 9, 7, with({"--origin", "2", "-1", "--range", "-1", "1"}));
        const Grid<std::uint16_t> eastWords =
            renderWords("east.r16", 9, 7, with({"--origin", "3.5", "-1", "--range", "-1", "1"}));
        EXPECT_EQ(hereWords.column(8), eastWords.column(0));
    }
}

// A set of tiles is the windows of the one grid of the whole set: the same
// positions, the same heights, and for a scaled format the set's one range.
TEST_F(HeightmapsTest, TilesAreWindowsOfTheWholeSetsGrid)
{
    for (const std::string& device : kDevices) {
        SCOPED_TRACE(device);
        const std::vector<std::string> region = {"--device", device, "--origin", "-1", "0.5", "--extent", "3", "2"};
        const auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> all = region;
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        // 3 x 2 tiles of 5 x 4 samples: 13 x 7 samples in all.
        const std::vector<std::string> oneGrid = {"--size", "13", "7", "--sampling", "corners"};
        const Grid<std::uint32_t> whole = renderFloats("whole.f32", 13, 7, with(oneGrid));
        const Grid<std::uint16_t> wholeWords = renderWords("whole.r16", 13, 7, with(oneGrid));
        const RunResult floats = render("tile_{x}_{y}.f32", with({"--size", "5", "4", "--tiles", "3", "2"}));
        const RunResult words = render("tile_{x}_{y}.r16", with({"--size", "5", "4", "--tiles", "3", "2"}));
        for (std::size_t y = 0; y < 2; ++y) {
            for (std::size_t x = 0; x < 3; ++x) {
                SCOPED_TRACE(testing::Message() << "tile " << x << " " << y);
                const std::string name = "tile_" + std::to_string(x) + "_" + std::to_string(y);
                // Tile y counts from the south; the file's rows from the top.
                const std::size_t top = (1 - y) * 3;
                EXPECT_EQ(bitsOf(readFloats(in(name + ".f32"))), whole.window(x * 4, top, 5, 4).values);
                EXPECT_EQ(readWords(in(name + ".r16")), wholeWords.window(x * 4, top, 5, 4).values);
            }
        }
        EXPECT_NE(floats.err.find("Wrote " + in("tile_2_1.f32") + " (5 x 4, raw 32-bit float)\n"), std::string::npos)
            << floats.err;
        const std::string record = orvtest::readText(in("tile_{x}_{y}.r16.json"));
        EXPECT_NE(record.find("\"tiles\": {\"columns\": 3, \"rows\": 2,"), std::string::npos) << record;
        EXPECT_NE(record.find("\"size\": [5, 4],"), std::string::npos) << record;
        EXPECT_NE(record.find("\"extent\": [3, 2],"), std::string::npos) << record;
        EXPECT_NE(record.find("\"sampling\": \"corners\","), std::string::npos) << record;
        const std::string wholeRecord = orvtest::readText(in("whole.r16.json"));
        EXPECT_EQ(findNumber(record, "low"), findNumber(wholeRecord, "low"));
        EXPECT_EQ(findNumber(record, "high"), findNumber(wholeRecord, "high"));
        EXPECT_EQ(words.err.find("tile_{x}_{y}.r16 ("), std::string::npos) << words.err;
        // One renderer for every tile of both passes.
        if (device == "gpu" && words.err.find("Renderer: ") != std::string::npos) {
            EXPECT_EQ(words.err.find("Renderer: "), words.err.rfind("Renderer: ")) << words.err;
        }
    }
}

// One tile is a set too: its file is named by its place, with its record.
TEST_F(HeightmapsTest, OneTileIsASet)
{
    const RunResult result = render("one_{x}_{y}.f32", {"--tiles", "1", "1", "--size", "3", "--device", "cpu"});
    EXPECT_EQ(orvtest::readText(in("one_0_0.f32")).size(), 36u);
    EXPECT_FALSE(std::filesystem::exists(in("one_{x}_{y}.f32")));
    EXPECT_NE(orvtest::readText(in("one_{x}_{y}.f32.json")).find("\"tiles\": {\"columns\": 1, \"rows\": 1,"),
              std::string::npos);
}

// A tile that cannot be written stops the set: status 1, a message, and no
// record of a set that is not whole.
TEST_F(HeightmapsTest, ATileThatCannotBeWrittenStopsTheSet)
{
    std::filesystem::create_directory(in("row0"));
    const RunResult result = orvtest::runOrv({"--render", in("row{y}/tile_{x}.f32"), "--tiles", "2", "2", "--size",
                                              "3", "--device", "cpu", "--metadata", in("set.json"), kTerrain});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Error: Couldn't write " + in("row1/tile_0.f32") + ": "), std::string::npos)
        << result.err;
    EXPECT_TRUE(std::filesystem::exists(in("row0/tile_1.f32")));
    EXPECT_FALSE(std::filesystem::exists(in("set.json")));
}

// The record's mapping, applied to the stored values, gives the heights
// within one step of the format, for the heights' own range and a fixed one.
TEST_F(HeightmapsTest, TheRecordsMappingGivesTheHeights)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        double steps;
    };
    const std::vector<float> heights = readFloats((render("heights.f32", {"--size", "16", "12", "--device", "cpu"}),
                                                   in("heights.f32")));
    ASSERT_EQ(heights.size(), 16u * 12u);
    for (const Case& test : {Case{"own.r16", {}, 65535}, Case{"fixed.r16", {"--range", "-2", "3"}, 65535},
                             Case{"own.tif", {"--heightmap"}, 65535}}) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> arguments = {"--size", "16", "12", "--device", "cpu"};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        render(test.name, arguments);
        const std::string record = orvtest::readText(in(test.name) + ".json");
        EXPECT_NE(record.find("\"orv\": \"0.2.0\",\n"), std::string::npos) << record;
        EXPECT_NE(record.find("\"document\": \"" + kTerrain + "\",\n"), std::string::npos) << record;
        EXPECT_NE(record.find("\"type\": \"terrain\",\n"), std::string::npos) << record;
        EXPECT_NE(record.find("\"size\": [16, 12],\n"), std::string::npos) << record;
        EXPECT_NE(record.find("\"sampling\": \"centers\",\n"), std::string::npos) << record;
        EXPECT_NE(record.find("\"rows\": \"top to bottom\",\n"), std::string::npos) << record;
        EXPECT_EQ(findNumber(record, "maxStored"), test.steps);
        const double low = findNumber(record, "low");
        const double high = findNumber(record, "high");
        const std::vector<std::uint16_t> words = test.name == std::string("own.tif") ? std::vector<std::uint16_t>{}
                                                                                   : readWords(in(test.name));
        if (words.empty())
            continue;  // the TIFF's words are read back below
        ASSERT_EQ(words.size(), heights.size());
        const double step = (high - low) / test.steps;
        for (std::size_t index = 0; index < heights.size(); ++index)
            EXPECT_NEAR(low + words[index] / test.steps * (high - low), heights[index], step) << index;
    }
}

struct TiffImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t sampleFormat = 0;
    std::string description;
    std::string software;
    std::vector<std::uint8_t> bytes;
};

int ignoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TiffImage readTiff(const std::string& path)
{
    TiffImage image;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        ADD_FAILURE() << "libtiff cannot read " << path;
        return image;
    }
    char* text = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &image.height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &image.bitsPerSample);
    TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &image.sampleFormat);
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text) == 1)
        image.description = text;
    if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &text) == 1)
        image.software = text;
    const std::size_t line = static_cast<std::size_t>(TIFFScanlineSize(tiff));
    image.bytes.resize(line * image.height);
    for (std::uint32_t row = 0; row < image.height; ++row)
        TIFFReadScanline(tiff, image.bytes.data() + row * line, row, 0);
    TIFFClose(tiff);
    return image;
}

// TIFF holds the float heights, or the 16-bit words, rows from the top, with
// the record in its description.
TEST_F(HeightmapsTest, TiffHoldsTheHeightsAndTheRecord)
{
    const std::vector<std::string> grid = {"--size", "11", "6", "--extent", "2", "1", "--device", "cpu"};
    render("heights.f32", grid);
    render("words.r16", grid);
    render("heights.tif", grid);
    std::vector<std::string> heightmap = grid;
    heightmap.push_back("--heightmap");
    render("words.tif", heightmap);
    const TiffImage floats = readTiff(in("heights.tif"));
    EXPECT_EQ(floats.width, 11u);
    EXPECT_EQ(floats.height, 6u);
    EXPECT_EQ(floats.bitsPerSample, 32);
    EXPECT_EQ(floats.sampleFormat, SAMPLEFORMAT_IEEEFP);
    std::vector<float> values(floats.bytes.size() / 4);
    std::memcpy(values.data(), floats.bytes.data(), floats.bytes.size());
    EXPECT_EQ(bitsOf(values), bitsOf(readFloats(in("heights.f32"))));
    // The record beside it, but for the file's name, which its own copy leaves out.
    std::string record = orvtest::readText(in("heights.tif.json"));
    const std::string fileLine = "  \"file\": \"" + in("heights.tif") + "\",\n";
    ASSERT_NE(record.find(fileLine), std::string::npos) << record;
    EXPECT_EQ(floats.description, record.erase(record.find(fileLine), fileLine.size()));
    EXPECT_EQ(floats.software, "orv 0.2.0");
    EXPECT_NE(floats.description.find("\"format\": \"32-bit float TIFF\""), std::string::npos) << floats.description;

    const TiffImage words = readTiff(in("words.tif"));
    EXPECT_EQ(words.bitsPerSample, 16);
    EXPECT_EQ(words.sampleFormat, SAMPLEFORMAT_UINT);
    std::vector<std::uint16_t> stored(words.bytes.size() / 2);
    std::memcpy(stored.data(), words.bytes.data(), words.bytes.size());
    EXPECT_EQ(stored, readWords(in("words.r16")));
    EXPECT_NE(words.description.find("\"formula\": \"height = "), std::string::npos) << words.description;
}

// A rectangle's heights are those of the square grid's rows and columns that
// it covers: the same positions, W != H.
TEST_F(HeightmapsTest, ARectangleHasTheSquaresHeights)
{
    const Grid<std::uint32_t> square = renderFloats("square.f32", 8, 8, {"--size", "8", "--device", "cpu"});
    const Grid<std::uint32_t> wide = renderFloats("wide.f32", 8, 4, {"--size", "8", "4", "--extent", "1", "0.5",
                                                                      "--device", "cpu"});
    const Grid<std::uint32_t> tall = renderFloats("tall.f32", 4, 8, {"--size", "4", "8", "--extent", "0.5", "1",
                                                                      "--device", "gpu"});
    // The lower half's rows, the left half's columns.
    EXPECT_EQ(wide.values, square.window(0, 4, 8, 4).values);
    const Grid<std::uint32_t> left = square.window(0, 0, 4, 8);
    std::vector<float> gpu(tall.values.size());
    std::vector<float> cpu(left.values.size());
    std::memcpy(gpu.data(), tall.values.data(), gpu.size() * 4);
    std::memcpy(cpu.data(), left.values.data(), cpu.size() * 4);
    for (std::size_t index = 0; index < cpu.size(); ++index)
        EXPECT_NEAR(gpu[index], cpu[index], 1e-5) << index;
}

// A fixed range narrower than the heights clamps them to its ends and says
// how many.
TEST_F(HeightmapsTest, AFixedRangeClampsAndCountsWhatLiesOutside)
{
    const std::vector<float> heights = readFloats((render("h.f32", {"--size", "16", "--device", "cpu"}), in("h.f32")));
    const RunResult clamped = render("h.r16", {"--size", "16", "--device", "cpu", "--range", "-0.1", "0.1"});
    const std::vector<std::uint16_t> words = readWords(in("h.r16"));
    ASSERT_EQ(words.size(), heights.size());
    std::size_t outside = 0;
    for (std::size_t index = 0; index < heights.size(); ++index) {
        if (heights[index] < -0.1f || heights[index] > 0.1f) {
            ++outside;
            EXPECT_EQ(words[index], heights[index] < 0 ? 0 : 65535) << index;
        }
    }
    ASSERT_GT(outside, 0u);
    EXPECT_NE(clamped.err.find(": Warning: " + std::to_string(outside) +
                               " heights outside the range -0.1 to 0.1 clamped to it in the file\n"),
              std::string::npos)
        << clamped.err;
    const std::string record = orvtest::readText(in("h.r16.json"));
    EXPECT_EQ(findNumber(record, "clamped"), static_cast<double>(outside));
}

/// libpng's part of reading the text chunks, in a frame of its own for its longjmp.
bool decodePngText(std::FILE* file, std::map<std::string, std::string>* texts)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int index = 0; index < count; ++index)
        (*texts)[chunks[index].key] = chunks[index].text;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The files' headers say what the record says: PNG text chunks, EXR string
// attributes. The relief, a picture, has neither a record nor the fields.
TEST_F(HeightmapsTest, HeadersHoldTheRecordsFields)
{
    const std::vector<std::string> grid = {"--size", "6", "--origin", "10", "-2.5", "--extent", "4", "--sampling",
                                           "corners", "--device", "cpu"};
    std::vector<std::string> heightmap = grid;
    heightmap.push_back("--heightmap");
    render("words.png", heightmap);
    render("relief.png", grid);
    render("floats.exr", grid);
    std::map<std::string, std::string> texts;
    std::FILE* file = std::fopen(in("words.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(decodePngText(file, &texts));
    std::fclose(file);
    EXPECT_EQ(texts["Software"], "orv 0.2.0");
    EXPECT_EQ(texts["orv:origin"], "10 -2.5");
    EXPECT_EQ(texts["orv:extent"], "4 4");
    EXPECT_EQ(texts["orv:size"], "6 6");
    EXPECT_EQ(texts["orv:sampling"], "corners");
    EXPECT_EQ(texts["orv:rows"], "top to bottom");
    EXPECT_EQ(texts["orv:height"].rfind("height = ", 0), 0u) << texts["orv:height"];

    const Imf::InputFile exr(in("floats.exr").c_str());
    const auto* sampling = exr.header().findTypedAttribute<Imf::StringAttribute>("orv:sampling");
    ASSERT_NE(sampling, nullptr);
    EXPECT_EQ(sampling->value(), "corners");
    const auto* height = exr.header().findTypedAttribute<Imf::StringAttribute>("orv:height");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->value(), "height = v");

    texts.clear();
    file = std::fopen(in("relief.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(decodePngText(file, &texts));
    std::fclose(file);
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(std::filesystem::exists(in("relief.png.json")));
}

// The record goes beside a heightmap that is a regular file, or where
// --metadata says, or nowhere with --no-metadata; never beside a descriptor.
TEST_F(HeightmapsTest, TheRecordGoesBesideRegularFilesOnly)
{
    const std::vector<std::string> grid = {"--size", "4", "--device", "cpu"};
    std::vector<std::string> elsewhere = grid;
    elsewhere.insert(elsewhere.end(), {"--metadata", in("record.json")});
    const RunResult moved = render("moved.r16", elsewhere);
    EXPECT_TRUE(std::filesystem::exists(in("record.json")));
    EXPECT_FALSE(std::filesystem::exists(in("moved.r16.json")));
    EXPECT_NE(moved.err.find("Wrote " + in("record.json") + " (the heightmap's record)\n"), std::string::npos)
        << moved.err;
    std::vector<std::string> none = grid;
    none.push_back("--no-metadata");
    render("none.r16", none);
    EXPECT_FALSE(std::filesystem::exists(in("none.r16.json")));
    // A link to descriptor 3, which the shell opens on a file of the folder.
    std::filesystem::create_symlink("/dev/fd/3", in("fd3.f32"));
    const RunResult descriptor = orvtest::runShell(
        "cd " + orvtest::shellQuoted(in("")) + " && " + orvtest::shellQuoted(orvtest::orvBinary()) +
        " --render fd3.f32 --size 4 --device cpu " + orvtest::shellQuoted(kTerrain) + " 3>piped.f32");
    EXPECT_EQ(descriptor.status, 0) << descriptor.err;
    EXPECT_EQ(orvtest::readText(in("piped.f32")).size(), 64u);
    EXPECT_EQ(descriptor.err.find(".json"), std::string::npos) << descriptor.err;
    EXPECT_FALSE(std::filesystem::exists(in("fd3.f32.json")));
}

} // namespace
