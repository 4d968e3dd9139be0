#include "render/pngwriter.h"

#include "render/bandedrows.h"
#include "render/heightscale.h"
#include "render/shadedrelief.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

namespace orv::render {

namespace {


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
/// destructor: the rows belong to the caller.
bool encodePng(std::FILE* file, std::uint32_t width, std::uint32_t height, const PngLayout& layout, BandedRows& rows,
               std::string* error)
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
        png_write_row(png, rows.getRow(rowFromTop));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

/// The rows that `encode` fills, encoded on the content's threads.
bool writePng(std::FILE* file, const HeightfieldContent& content, const PngLayout& layout,
              const BandedRows::Encode& encode, std::string& error)
{
    const Heightfield& heights = content.heights;
    BandedRows rows(heights.getRows(), std::size_t(heights.getColumns()) * layout.bytesPerPixel, content.threads,
                    encode);
    std::string pngError;
    if (!encodePng(file, heights.getColumns(), heights.getRows(), layout, rows, &pngError)) {
        error = "libpng: " + pngError;
        return false;
    }
    return true;
}

/// Grey of `bitDepth` 8 or 16 on the content's scale.
bool writeScaledPng(std::FILE* file, const HeightfieldContent& content, int bitDepth, std::string& error)
{
    const Heightfield& heights = content.heights;
    const HeightScale& scale = content.scale;
    const auto encode = [&](std::uint32_t rowFromTop, std::uint8_t* row) {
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
    return writePng(file, content, {PNG_COLOR_TYPE_GRAY, bitDepth, std::size_t(bitDepth / 8)}, encode, error);
}

} // namespace

bool writeReliefPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    const ShadedRelief relief(content.heights, content.scale);
    const auto encode = [&relief](std::uint32_t rowFromTop, std::uint8_t* row) { relief.getRow(rowFromTop, row); };
    return writePng(file, content, {PNG_COLOR_TYPE_RGB, 8, 3}, encode, error);
}

bool writeGrayPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeScaledPng(file, content, 8, error);
}

bool writeHeightmapPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeScaledPng(file, content, 16, error);
}

} // namespace orv::render
