/*
 * Writes small heightfields into a temporary folder and reads the files back with separate
 * decoders: raw bytes joined by hand, OpenEXR, and the PNG reader. In the fixture, `write` picks a
 * format from the path and options, hands it over with the field's own statistics, and returns the
 * path that a test then decodes. The tests compare sample values, byte order and row order, and
 * pin down the ends of the scaled ranges. Two others check which format a path selects and what
 * remains on disk when a replacement is abandoned or completed.
 */
#include "render/heightfieldformat.h"

#include "filereplacement.h"
#include "pngreading.h"
#include "render/heightscale.h"
#include "support/runorv.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

namespace orv::render {
namespace {

// The bytes come back unsigned because the tests join them with shifts and ORs: a signed char 0xff
// would widen to -1 and set all the higher bits.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    const std::string text = orvtest::readText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

/// Heights that differ in every pixel and grow downwards and to the right, so
/// that a flipped or transposed file shows; 5 x 5 keeps rows unaligned.
Heightfield makeRamp()
{
    Heightfield heights(5);
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t column = 0; column < 5; ++column) {
            // Each pixel adds 0.125, from -2 at index 0 to 1 at index 24. These values are exact
            // in a float, so the tests can compare them with equality.
            heights.getRow(row)[column] = -2.0f + 0.25f * static_cast<float>(row * 5 + column) * 0.5f;
        }
    }
    return heights;
}

class HeightfieldFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = orvtest::writeTempFile("", ".d");
        // The empty file has to go first: a directory cannot be created while a regular file holds
        // its name.
        std::remove(m_folder.c_str());
        std::filesystem::create_directory(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    /// Writes `heights` to a file named `name` in the test's folder; returns its path.
    std::string write(const std::string& name, const Heightfield& heights, OutputOptions options = {})
    {
        const std::string path = m_folder + "/" + name;
        std::string error;
        const HeightfieldFormat* format = findHeightfieldFormat(path, options, error);
        // The ASSERT macros need a function returning void, so this records a failure and goes on.
        // The check below keeps a null format from being dereferenced, and the path is returned
        // either way.
        EXPECT_NE(format, nullptr) << error;
        if (format != nullptr) {
            EXPECT_TRUE(writeHeightfield(*format, path, heights, HeightStatistics::of(heights), error)) << error;
        }
        return path;
    }

    // Directory order is unspecified and the names are not sorted, so compare the result directly
    // just with lists of one name.
    std::vector<std::string> listFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string m_folder;
};

TEST_F(HeightfieldFormatTest, F32AndExrHoldTheHeightsUnscaledTopRowFirst)
{
    Heightfield heights = makeRamp();
    // The three special values sit at indices 8, 20 and 4, away from each other, so a misplaced
    // one shows up as well as a changed one.
    heights.getRow(1)[3] = NAN;
    heights.getRow(4)[0] = INFINITY;
    heights.getRow(0)[4] = -INFINITY;

    const std::vector<std::uint8_t> raw = readBytes(write("h.f32", heights));
    ASSERT_EQ(raw.size(), 25u * 4u);
    const std::string exrPath = write("h.exr", heights);
    Imf::InputFile exr(exrPath.c_str());
    ASSERT_NE(exr.header().channels().findChannel("Y"), nullptr);
    EXPECT_EQ(exr.header().channels().findChannel("Y")->type, Imf::FLOAT);
    // The data window's corners are inclusive, hence the + 1 in both sizes.
    const Imath::Box2i window = exr.header().dataWindow();
    ASSERT_EQ(window.max.x - window.min.x + 1, 5);
    ASSERT_EQ(window.max.y - window.min.y + 1, 5);
    std::vector<float> exrValues(25);
    Imf::FrameBuffer frame;
    // OpenEXR takes the base as the address of pixel (0, 0), with strides of 4 bytes per column
    // and 20 per row, so the 25 floats match a window that starts at the origin.
    frame.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(exrValues.data()), sizeof(float), 5 * sizeof(float)));
    exr.setFrameBuffer(frame);
    exr.readPixels(window.min.y, window.max.y);

    for (std::size_t index = 0; index < 25; ++index) {
        // Little-endian, lowest byte first. The top byte is widened before its shift because it
        // would otherwise be promoted to a signed int: -2.0f is stored as 00 00 00 c0, and c0
        // shifted by 24 does not fit there.
        const std::uint32_t word = raw[4 * index] | raw[4 * index + 1] << 8 | raw[4 * index + 2] << 16
            | std::uint32_t(raw[4 * index + 3]) << 24;
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        const float expected = heights.getValues()[index];
        for (float read : {value, exrValues[index]}) {
            // NaN is unequal even to itself and needs its own test; the infinities compare equal
            // as usual.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(read)) << index;
            } else {
                EXPECT_EQ(read, expected) << index;
            }
        }
    }
}

// A large .f32 goes out in parts of a few megabytes: none may be lost,
// doubled or reordered, the last, shorter one included.
TEST_F(HeightfieldFormatTest, LargeF32KeepsEveryHeightAcrossItsParts)
{
    // 1,500,000 heights of 4 bytes make a file of 6,000,000 bytes.
    Heightfield heights(1500, 1000);
    // With fewer than 2048 columns no two pixels share a value, and all values stay below 2^24,
    // where a float still holds whole numbers exactly.
    for (std::uint32_t row = 0; row < heights.getRows(); ++row) {
        for (std::uint32_t column = 0; column < heights.getColumns(); ++column)
            heights.getRow(row)[column] = static_cast<float>(row) * 2048.0f + static_cast<float>(column);
    }
    const std::vector<std::uint8_t> raw = readBytes(write("large.f32", heights));
    ASSERT_EQ(raw.size(), heights.getValues().size() * 4);
    // Mismatches are counted and checked once, so a shifted part gives one failure instead of up
    // to a million messages.
    std::size_t wrong = 0;
    for (std::size_t index = 0; index < heights.getValues().size(); ++index) {
        const std::uint32_t word = raw[4 * index] | raw[4 * index + 1] << 8 | raw[4 * index + 2] << 16
            | std::uint32_t(raw[4 * index + 3]) << 24;
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        wrong += value != heights.getValues()[index];
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(HeightfieldFormatTest, SixteenBitFormatsSpanMinToMaxTopRowFirst)
{
    const Heightfield heights = makeRamp();
    const HeightStatistics statistics = HeightStatistics::of(heights);
    const std::vector<std::uint8_t> r16 = readBytes(write("h.r16", heights));
    OutputOptions heightmap;
    heightmap.heightmap = true;
    const PngImage png = readPng(write("h.png", heights, heightmap));
    ASSERT_EQ(r16.size(), 25u * 2u);
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 5u);
    EXPECT_EQ(png.bitDepth, 16);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
    // The ramp spans 3, so one step is 3 / 65535, about 0.000046.
    const double step = (statistics.max - statistics.min) / 65535.0;
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t column = 0; column < 5; ++column) {
            const std::size_t index = row * 5 + column;
            // The raw file stores the low byte first, PNG the high byte first; both must give the
            // same word.
            const unsigned fromRaw = r16[2 * index] | r16[2 * index + 1] << 8;
            const unsigned fromPng = png.rows[row][2 * column] << 8 | png.rows[row][2 * column + 1];
            EXPECT_EQ(fromRaw, fromPng);
            // Rounding to the nearest word leaves an error of at most half a step; 1e-9 allows for
            // the arithmetic here. Note that `getHeight` takes the column first.
            EXPECT_NEAR(statistics.min + fromRaw * step, heights.getHeight(column, row), step / 2 + 1e-9);
        }
    }
    EXPECT_EQ(r16[0] | r16[1] << 8, 0);
    // Bytes 48 and 49 are word 24, the bottom right pixel and the ramp's maximum.
    EXPECT_EQ(r16[48] | r16[49] << 8, 65535);
}

TEST_F(HeightfieldFormatTest, GrayPngSpansBlackToWhiteTopRowFirst)
{
    OutputOptions gray;
    gray.gray = true;
    const Heightfield heights = makeRamp();
    const PngImage png = readPng(write("h.png", heights, gray));
    ASSERT_EQ(png.rows.size(), 5u);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
    // The expected bytes come from the same scale class, so the loop mainly checks the layout; the
    // two corner checks after it fix the ends independently.
    const HeightScale scale(HeightStatistics::of(heights));
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t column = 0; column < 5; ++column) {
            EXPECT_EQ(png.rows[row][column], scale.getByte(heights.getHeight(column, row)));
        }
    }
    EXPECT_EQ(png.rows[0][0], 0);
    EXPECT_EQ(png.rows[4][4], 255);
}

TEST_F(HeightfieldFormatTest, ReliefShowsHighGroundLightAndLowGroundDark)
{
    // A plateau in the top half: the top row takes the ramp's white, the
    // bottom row its dark green, and the flat parts are neither lit nor shaded.
    Heightfield heights(8);
    // The step lies between rows 3 and 4, so the rows checked below, 0 and 7, have level ground
    // around them.
    for (std::uint32_t row = 0; row < 8; ++row) {
        std::fill(heights.getRow(row), heights.getRow(row) + 8, row < 4 ? 10.0f : 2.0f);
    }
    const PngImage png = readPng(write("relief.png", heights));
    ASSERT_EQ(png.rows.size(), 8u);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    const std::vector<std::uint8_t> white = {250, 250, 250};
    const std::vector<std::uint8_t> green = {34, 85, 51};
    EXPECT_EQ(std::vector<std::uint8_t>(png.rows[0].begin(), png.rows[0].begin() + 3), white);
    EXPECT_EQ(std::vector<std::uint8_t>(png.rows[7].begin(), png.rows[7].begin() + 3), green);
}

TEST_F(HeightfieldFormatTest, ConstantAndNonFiniteFieldsWriteWithoutDividingByZero)
{
    Heightfield constant(3);
    // One fill covers all three rows, which relies on rows lying one after another without
    // padding.
    std::fill(constant.getRow(0), constant.getRow(0) + 9, 4.5f);
    Heightfield nothingFinite(2);
    nothingFinite.getRow(0)[0] = NAN;
    nothingFinite.getRow(0)[1] = INFINITY;
    nothingFinite.getRow(1)[0] = -INFINITY;
    nothingFinite.getRow(1)[1] = NAN;
    const std::vector<std::uint8_t> constantR16 = readBytes(write("c.r16", constant));
    // With minimum equal to maximum each of the nine words is 0.
    EXPECT_EQ(constantR16, std::vector<std::uint8_t>(18, 0));
    const std::vector<std::uint8_t> nonFiniteR16 = readBytes(write("n.r16", nothingFinite));
    // In row order: NaN gives 0, +infinity 65535, -infinity 0, and NaN 0 again.
    EXPECT_EQ(nonFiniteR16, (std::vector<std::uint8_t>{0, 0, 0xff, 0xff, 0, 0, 0, 0}));
    EXPECT_EQ(readPng(write("c.png", constant)).rows.size(), 3u);
    EXPECT_EQ(readPng(write("n.png", nothingFinite)).rows.size(), 2u);
}

// A null `description` means that the path and options must be refused with an error message.
struct FormatChoice {
    const char* path;
    bool gray;
    bool heightmap;
    const char* description;
};

TEST(HeightfieldFormatChoiceTest, ExtensionAndOptionsChooseOneFormat)
{
    // Besides the plain pairs, these cover upper case, a dot in a folder's name, a name without a
    // dot, an extension found just in the folder's name, and options that clash with the format or
    // each other.
    const FormatChoice choices[] = {
        {"out/a.png", false, false, "shaded relief"},
        {"A.PNG", false, false, "shaded relief"},
        {"a.png", true, false, "8-bit grey"},
        {"a.png", false, true, "16-bit grey heightmap"},
        {"x.y/a.r16", false, false, "raw 16-bit heightmap"},
        {"a.exr", false, false, "32-bit float OpenEXR"},
        {"a.f32", false, false, "raw 32-bit float"},
        {"a.f32", true, false, nullptr},
        {"a.exr", false, true, nullptr},
        {"a.png", true, true, nullptr},
        {"a.txt", false, false, nullptr},
        {"png", false, false, nullptr},
        {"dir.png/a", false, false, nullptr},
        {"", false, false, nullptr},
    };
    for (const FormatChoice& choice : choices) {
        SCOPED_TRACE(choice.path);
        std::string error;
        OutputOptions options;
        options.gray = choice.gray;
        options.heightmap = choice.heightmap;
        const HeightfieldFormat* format = findHeightfieldFormat(choice.path, options, error);
        if (choice.description == nullptr) {
            EXPECT_EQ(format, nullptr);
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_NE(format, nullptr) << error;
            EXPECT_STREQ(format->description, choice.description);
        }
    }
}

TEST_F(HeightfieldFormatTest, ReplacesTheFileOnlyWhenTheWriteIsComplete)
{
    const std::string target = m_folder + "/kept.f32";
    std::FILE* old = std::fopen(target.c_str(), "wb");
    std::fputs("old", old);
    std::fclose(old);
    {
        // Leaving this block destroys the replacement without completing it, which must drop the
        // temporary file and leave the target alone.
        FileReplacement abandoned(target);
        ASSERT_TRUE(abandoned.isOpen()) << abandoned.getError();
        std::fputs("partial", abandoned.getStream());
        // Without the flush the text could still sit in the stream's buffer when the file is read
        // by its path.
        std::fflush(abandoned.getStream());
        EXPECT_EQ(orvtest::readText(abandoned.getTemporaryPath()), "partial");
    }
    EXPECT_EQ(orvtest::readText(target), "old");
    EXPECT_EQ(listFolder(), std::vector<std::string>{"kept.f32"});

    write("kept.f32", makeRamp());
    EXPECT_EQ(readBytes(target).size(), 100u);
    EXPECT_EQ(listFolder(), std::vector<std::string>{"kept.f32"});
    struct stat status = {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask can be read just by setting it, so it is put back at once. The finished file must
    // have an ordinary new file's permissions: a mask of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

    // A missing folder shows up on opening, before anything is written, with the system's own
    // reason in the message.
    FileReplacement nowhere(m_folder + "/missing/a.png");
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_NE(nowhere.getError().find("No such file"), std::string::npos) << nowhere.getError();
}

} // namespace
} // namespace orv::render
