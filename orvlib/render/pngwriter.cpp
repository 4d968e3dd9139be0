#include "render/pngwriter.h"

#include "render/bandedrows.h"
#include "render/heightscale.h"
#include "render/shadedrelief.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <utility>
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
               const std::vector<png_text>* texts, std::string* error)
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
    if (!texts->empty())
        png_set_text(png, info, texts->data(), static_cast<int>(texts->size()));
    png_write_info(png, info);
    for (std::uint32_t rowFromTop = 0; rowFromTop < height; ++rowFromTop) {
        png_write_row(png, rows.getRow(rowFromTop));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool isAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

/// The chunks of `fields`, pointing into them: tEXt holds Latin-1, so a text
/// beyond ASCII (a document's UTF-8 name) goes into iTXt.
std::vector<png_text> makeTextChunks(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::vector<png_text> texts;
    for (const auto& [keyword, text] : fields) {
        png_text chunk{};
        chunk.compression = isAscii(text) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(keyword.c_str());
        chunk.text = const_cast<char*>(text.c_str());
        chunk.text_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? text.size() : 0;
        chunk.itxt_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? 0 : text.size();
        texts.push_back(chunk);
    }
    return texts;
}

/// The picture's size, the threads that encode its rows and its text fields.
struct PngPicture {
    std::uint32_t columns;
    std::uint32_t rows;
    unsigned threads;
    const std::vector<std::pair<std::string, std::string>>& fields;
};

PngPicture pictureOf(const HeightfieldContent& content)
{
    return {content.heights.getColumns(), content.heights.getRows(), content.threads, content.fields};
}

/// The rows that `encode` fills, encoded on the picture's threads.
bool writePng(std::FILE* file, const PngPicture& picture, const PngLayout& layout, const BandedRows::Encode& encode,
              std::string& error)
{
    BandedRows rows(picture.rows, std::size_t(picture.columns) * layout.bytesPerPixel, picture.threads, encode);
    const std::vector<png_text> texts = makeTextChunks(picture.fields);
    std::string pngError;
    if (!encodePng(file, picture.columns, picture.rows, layout, rows, &texts, &pngError)) {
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
    return writePng(file, pictureOf(content), {PNG_COLOR_TYPE_GRAY, bitDepth, std::size_t(bitDepth / 8)}, encode,
                    error);
}

} // namespace

bool writeReliefPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    const ShadedRelief relief(content.heights, content.scale, content.shading);
    const auto encode = [&relief](std::uint32_t rowFromTop, std::uint8_t* row) { relief.getRow(rowFromTop, row); };
    return writePng(file, pictureOf(content), {PNG_COLOR_TYPE_RGB, 8, 3}, encode, error);
}

bool writeGrayPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeScaledPng(file, content, 8, error);
}

bool writeHeightmapPng(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeScaledPng(file, content, 16, error);
}

bool writeNormalMapPng(std::FILE* file, const NormalMap& normals, std::uint32_t columns, std::uint32_t rows,
                       unsigned threads, std::string& error)
{
    const auto encode = [&normals](std::uint32_t rowFromTop, std::uint8_t* row) { normals.getRow(rowFromTop, row); };
    return writePng(file, {columns, rows, threads, {}}, {PNG_COLOR_TYPE_RGB, 8, 3}, encode, error);
}

} // namespace orv::render
