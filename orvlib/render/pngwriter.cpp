#include "render/pngwriter.h"

#include "render/heightscale.h"
#include "render/shadedrelief.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

namespace orv::render {

namespace {

using RowFiller = std::function<void(std::uint32_t rowFromTop, std::uint8_t* row)>;

struct PngLayout {
    int colourType;
    int bitDepth;
    std::size_t bytesPerPixel;
};

void reportPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

/// libpng's part of the writing. libpng reports errors by longjmp back to
/// here, so this frame and the ones libpng jumps over hold nothing with a
/// destructor: the row buffer and the filler belong to the caller.
bool encodePng(std::FILE* file, std::uint32_t width, std::uint32_t height, const PngLayout& layout, const RowFiller& fill,
               std::uint8_t* row, std::string* error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, reportPngError, ignorePngWarning);
    if (png == nullptr) {
        *error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Heights compress little better at zlib's higher levels (2% on fbm
    // terrain) but take three times as long: a 16384 x 16384 picture matters.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t rowFromTop = 0; rowFromTop < height; ++rowFromTop) {
        fill(rowFromTop, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(std::FILE* file, const Heightfield& heights, const PngLayout& layout, const RowFiller& fill,
              std::string& error)
{
    std::vector<std::uint8_t> row(std::size_t(heights.getColumns()) * layout.bytesPerPixel);
    std::string pngError;
    if (!encodePng(file, heights.getColumns(), heights.getRows(), layout, fill, row.data(), &pngError)) {
        error = "libpng: " + pngError;
        return false;
    }
    return true;
}

/// Grey of `bitDepth` 8 or 16 from the finite minimum to the maximum.
bool writeScaledPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                    int bitDepth, std::string& error)
{
    const HeightScale scale(statistics);
    const RowFiller fill = [&](std::uint32_t rowFromTop, std::uint8_t* row) {
        const float* values = heights.getRow(rowFromTop);
        for (std::uint32_t column = 0; column < heights.getColumns(); ++column) {
            if (bitDepth == 8) {
                row[column] = scale.getByte(values[column]);
            } else {
                // PNG stores 16-bit samples most significant byte first.
                const std::uint16_t word = scale.getWord(values[column]);
                row[2 * column] = static_cast<std::uint8_t>(word >> 8);
                row[2 * column + 1] = static_cast<std::uint8_t>(word & 0xff);
            }
        }
    };
    return writePng(file, heights, {PNG_COLOR_TYPE_GRAY, bitDepth, std::size_t(bitDepth / 8)}, fill, error);
}

} // namespace

bool writeReliefPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                    std::string& error)
{
    const ShadedRelief relief(heights, statistics);
    const RowFiller fill = [&relief](std::uint32_t rowFromTop, std::uint8_t* row) { relief.getRow(rowFromTop, row); };
    return writePng(file, heights, {PNG_COLOR_TYPE_RGB, 8, 3}, fill, error);
}

bool writeGrayPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                  std::string& error)
{
    return writeScaledPng(file, heights, statistics, 8, error);
}

bool writeHeightmapPng(std::FILE* file, const Heightfield& heights, const HeightStatistics& statistics,
                       std::string& error)
{
    return writeScaledPng(file, heights, statistics, 16, error);
}

} // namespace orv::render
