/*
 * Turns a heightmap picture on disk into an Image: samples in unpadded rows, plus the header's
 * texts. readImage picks one of three readers by the path's extension. Each reader checks the
 * sample type first, then sizes the buffer and lets its library write straight into it. The
 * libraries fail in different ways, libpng by a longjmp, OpenEXR by exceptions and libtiff through
 * a callback, and the readers turn these into exceptions, mostly through fail, which puts the path
 * in the message.
 */
#include "imagereader.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>
#include <png.h>
#include <tiffio.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orv::python {

namespace {

std::string getLowerCaseExtension(const std::string& path)
{
    // A dot counts only after the last slash: "maps.v2/hills" has no extension, while
    // "maps.v2/Hills.PNG" gives ".png", with the dot kept.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot);
    // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Being noreturn, it can stand as the last statement of a function with a result, as in readImage.
[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("Cannot read " + path + ": " + reason);
}

// libpng reports through a longjmp; its message is kept for the exception.
void keepPngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng does not allow its error handler to return. The jump lands at the setjmp in
    // decodePng, after the message has been copied.
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

/// libpng's part, in a frame of its own for its longjmp: false with `error` set.
bool decodePng(std::FILE* file, Image& image, std::string& error)
{
    // The address of `error` is what png_get_error_ptr gives back in keepPngError, so the string
    // must outlive the read struct.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keepPngError, ignorePngWarning);
    if (png == nullptr) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, so that a longjmp back into this frame skips no destructor and the
    // vector is freed on either return.
    std::vector<png_bytep> rowPointers;
    // Any libpng error in the calls below comes back here with a nonzero value; `error` already
    // holds the message.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType != PNG_COLOR_TYPE_GRAY || (bitDepth != 8 && bitDepth != 16)) {
        error = "not a grey heightmap of 8 or 16 bits (a shaded relief is a picture, not heights)";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // PNG's words are big-endian; the image's are the machine's.
    if (bitDepth == 16)
        png_set_swap(png);
    image.columns = png_get_image_width(png, info);
    image.rows = png_get_image_height(png, info);
    image.bits = static_cast<unsigned>(bitDepth);
    // Rows are packed without padding: 100 columns of 16 bits take 200 bytes. The row pointers
    // below rely on this same stride.
    const std::size_t rowBytes = image.columns * (image.bits / 8);
    image.bytes.resize(rowBytes * image.rows);
    rowPointers.resize(image.rows);
    for (std::size_t row = 0; row < image.rows; ++row)
        rowPointers[row] = image.bytes.data() + row * rowBytes;
    png_read_image(png, rowPointers.data());
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int index = 0; index < count; ++index)
        image.fields.emplace_back(chunks[index].key, chunks[index].text);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Image readPng(const std::string& path)
{
    // The file is owned here, outside the frame libpng jumps in, so it is closed on success and on
    // failure alike.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        fail(path, std::strerror(errno));
    Image image;
    std::string error;
    if (!decodePng(file.get(), image, error))
        fail(path, error);
    return image;
}

Image readExr(const std::string& path)
{
    try {
        Imf::InputFile exr(path.c_str());
        const Imf::Header& header = exr.header();
        const Imf::Channel* channel = header.channels().findChannel("Y");
        if (channel == nullptr || channel->type != Imf::FLOAT)
            fail(path, "no channel Y of floats");
        const Imath::Box2i window = header.dataWindow();
        Image image;
        // The data window includes both ends: x from 10 to 19 is 10 columns.
        image.columns = static_cast<std::size_t>(window.max.x - window.min.x + 1);
        image.rows = static_cast<std::size_t>(window.max.y - window.min.y + 1);
        image.bits = 32;
        image.bytes.resize(image.columns * image.rows * sizeof(float));
        // The slice's origin is the data window's first sample.
        char* base = reinterpret_cast<char*>(image.bytes.data()) -
                     (static_cast<std::ptrdiff_t>(window.min.x) +
                      static_cast<std::ptrdiff_t>(window.min.y) * static_cast<std::ptrdiff_t>(image.columns)) *
                         static_cast<std::ptrdiff_t>(sizeof(float));
        Imf::FrameBuffer frame;
        // OpenEXR puts sample (x, y) at base + x * 4 + y * columns * 4. With a window starting at
        // (2, 1) and 4 columns, base lies 24 bytes before the buffer, and the first sample's
        // offset, 8 + 16, brings it back to byte 0.
        frame.insert("Y", Imf::Slice(Imf::FLOAT, base, sizeof(float), image.columns * sizeof(float)));
        exr.setFrameBuffer(frame);
        exr.readPixels(window.min.y, window.max.y);
        for (auto attribute = header.begin(); attribute != header.end(); ++attribute) {
            if (const auto* text = dynamic_cast<const Imf::StringAttribute*>(&attribute.attribute()))
                image.fields.emplace_back(attribute.name(), text->value());
        }
        return image;
    } catch (const std::runtime_error&) {
        // The failure raised above is a runtime_error with the path already in it; passing it on
        // unchanged keeps the path from being added twice.
        throw;
    } catch (const std::exception& error) {
        fail(path, error.what());
    }
}

// Keeps the first message only, cut to 511 characters, as later ones tend to be consequences.
// Returning 1 tells libtiff that the message is handled, so its global handler stays silent.
int keepTiffError(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    std::string& error = *static_cast<std::string*>(user);
    if (error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        error = text;
    }
    return 1;
}

int ignoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

Image readTiff(const std::string& path)
{
    // Declared before `tiff` so that it is destroyed after it: the handler may still write to it
    // during TIFFClose.
    std::string error;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepTiffError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffWarning, nullptr);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpenExt(path.c_str(), "r", options), TIFFClose);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        fail(path, error.empty() ? "not a TIFF" : error);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 1;
    // TIFF lets these tags be absent; the Defaulted calls below then supply the standard's values.
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    const bool words = bits == 16 && sampleFormat == SAMPLEFORMAT_UINT;
    const bool floats = bits == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP;
    if (samples != 1 || !(words || floats) || TIFFIsTiled(tiff.get()))
        fail(path, "not a one-channel striped TIFF of 16-bit words or floats");
    Image image;
    image.columns = width;
    image.rows = height;
    image.bits = bits;
    const std::size_t rowBytes = image.columns * (bits / 8);
    // TIFFReadScanline writes a whole scan line by libtiff's own reckoning, so a size other than
    // rowBytes would overrun the row or leave gaps.
    if (static_cast<std::size_t>(TIFFScanlineSize64(tiff.get())) != rowBytes)
        fail(path, "unexpected scan line size");
    image.bytes.resize(rowBytes * image.rows);
    // Rows are read in ascending order, since compressed strips can only be decoded forwards.
    for (std::uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(tiff.get(), image.bytes.data() + row * rowBytes, row, 0) < 0)
            fail(path, error.empty() ? "a scan line cannot be read" : error);
    }
    // The text stays libtiff's property and goes with the handle; emplace_back copies it.
    char* text = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_SOFTWARE, &text) == 1)
        image.fields.emplace_back("Software", text);
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, &text) == 1)
        image.fields.emplace_back("ImageDescription", text);
    return image;
}

} // namespace

Image readImage(const std::string& path)
{
    // The extension alone decides, not the content: a PNG named .tif goes to libtiff and is
    // refused there.
    const std::string extension = getLowerCaseExtension(path);
    if (extension == ".png")
        return readPng(path);
    if (extension == ".exr")
        return readExr(path);
    if (extension == ".tif" || extension == ".tiff")
        return readTiff(path);
    fail(path, "not a .png, .exr or .tif file");
}

} // namespace orv::python
