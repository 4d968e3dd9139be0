/*
 * Decodes a PNG file into memory for tests to compare with expected bytes. readPng opens and
 * closes the file and turns failures into test failures, while decodePng drives libpng and copies
 * out what it decoded.
 */
#pragma once

// Reading back the PNGs that the writers wrote: their header and rows as
// libpng decodes them.

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv::render {

struct PngImage {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<std::vector<std::uint8_t>> rows;
};

/// libpng's part of the reading, in a frame of its own for its longjmp.
inline bool decodePng(std::FILE* file, PngImage* image)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng's errors jump back here, before the image has been
    // filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // No transformation: samples keep their stored depth and byte order, so 16 pixels of 8-bit RGB
    // give rows of 48 bytes.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    image->colourType = png_get_color_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    for (png_uint_32 row = 0; row < image->height; ++row) {
        // Copied because libpng's rows are freed with info below.
        image->rows.emplace_back(rows[row], rows[row] + rowBytes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A failure is non-fatal and yields an image without rows, so check their number before indexing.
inline PngImage readPng(const std::string& path)
{
    PngImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return image;
    }
    if (!decodePng(file, &image)) {
        ADD_FAILURE() << "libpng cannot read " << path;
    }
    std::fclose(file);
    return image;
}

} // namespace orv::render
