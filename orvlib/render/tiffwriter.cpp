/*
 * Turns a heightfield into a TIFF by giving libtiff a set of callbacks in place of a file name.
 * Both public functions run writeTiff, which sets the tags, feeds the rows from the top down,
 * writes the directory, closes the TIFF and only then lets TiffStream finish. The callbacks reach
 * the TiffStream through libtiff's opaque handle, and the same object collects the error text, so
 * it has to outlive the TIFF handle. The FILE stays open and remains the caller's.
 */
#include "render/tiffwriter.h"

#include "render/bandedrows.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace orv::render {

namespace {

/// Where libtiff's bytes go: the file at the offsets libtiff asks for, or,
/// when the file cannot seek, a buffer written out once libtiff is done.
class TiffStream {
public:
    // ftello gives -1 on a pipe, and that value selects the buffered path from then on. On a
    // seekable file it is the place where offset 0 of the TIFF lies.
    explicit TiffStream(std::FILE* file)
        : m_file(file)
        , m_start(ftello(file))
    {
    }

    bool isSeekable() const { return m_start >= 0; }

    tmsize_t write(const void* bytes, tmsize_t size)
    {
        const auto count = static_cast<std::size_t>(size);
        if (!isSeekable()) {
            // The buffer only grows: when libtiff goes back to rewrite bytes near the start, its
            // size stays. A write beyond the end, after a seek past it, leaves the gap filled with
            // zeros.
            if (m_buffer.size() < m_position + count)
                m_buffer.resize(m_position + count);
            std::memcpy(m_buffer.data() + m_position, bytes, count);
        } else if (std::fwrite(bytes, 1, count, m_file) != count) {
            m_systemError = std::strerror(errno);
            return -1;
        }
        m_position += count;
        // The furthest byte written, not the current position, is the size of the TIFF, since a
        // later write may be a correction further up.
        m_end = std::max(m_end, m_position);
        return size;
    }

    toff_t seek(toff_t offset, int whence)
    {
        // SEEK_SET takes the offset as it is. The sums are unsigned, so a negative offset wraps
        // round to the right place: position 10 with an offset of -4 gives 6.
        std::uint64_t target = offset;
        if (whence == SEEK_CUR)
            target = m_position + offset;
        else if (whence == SEEK_END)
            target = m_end + offset;
        // libtiff counts from the start of the TIFF, the file from its own: with m_start 100,
        // target 8 is file offset 108, and what came before the TIFF is left alone.
        if (isSeekable() && fseeko(m_file, static_cast<off_t>(m_start + static_cast<off_t>(target)), SEEK_SET) != 0) {
            m_systemError = std::strerror(errno);
            return static_cast<toff_t>(-1);
        }
        m_position = target;
        return target;
    }

    toff_t getSize() const { return m_end; }

    /// Writes the buffered bytes and leaves the file at the end of the TIFF.
    bool finish()
    {
        // The last write may have been in the middle of the TIFF, so the position is moved to its
        // end, where anything the caller writes next belongs.
        if (isSeekable())
            return fseeko(m_file, static_cast<off_t>(m_start + static_cast<off_t>(m_end)), SEEK_SET) == 0;
        return std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size();
    }

    /// The reason of the first failure: the system's, or libtiff's message.
    std::string describeFailure() const
    {
        if (!m_systemError.empty())
            return m_systemError;
        return m_libraryError.empty() ? std::string("libtiff failed") : "libtiff: " + m_libraryError;
    }
    std::string& getLibraryMessage() { return m_libraryError; }

private:
    std::FILE* m_file;
    off_t m_start;
    std::uint64_t m_position = 0;
    std::uint64_t m_end = 0;
    std::vector<std::uint8_t> m_buffer;
    std::string m_systemError;
    std::string m_libraryError;
};

TiffStream& streamOf(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

tmsize_t readNothing(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t writeBytes(thandle_t handle, void* bytes, tmsize_t size) { return streamOf(handle).write(bytes, size); }
toff_t seekTo(thandle_t handle, toff_t offset, int whence) { return streamOf(handle).seek(offset, whence); }
// Closing the TIFF must not close the FILE, which finish still needs afterwards.
int closeNothing(thandle_t) { return 0; }
toff_t getSize(thandle_t handle) { return streamOf(handle).getSize(); }
// 0 says that there is no memory mapping to be had.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

// libtiff's messages are kept, the first of them, instead of going to
// standard error.
int keepFirstMessage(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    std::string& kept = static_cast<TiffStream*>(userData)->getLibraryMessage();
    if (kept.empty()) {
        char text[512];
        // A longer message is cut to 511 characters and still ends in a zero byte.
        std::vsnprintf(text, sizeof text, format, arguments);
        kept = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
    }
    // A result other than 0 marks the message as handled, so that libtiff does not pass it on to
    // its global handler.
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using TiffOptions = std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)>;
using TiffFile = std::unique_ptr<TIFF, void (*)(TIFF*)>;

/// Encodes one row of heights into the bytes of a scan line.
/// The words of a row of heights on the content's scale.
void encodeWords(const HeightfieldContent& content, std::uint32_t rowFromTop, std::uint8_t* bytes)
{
    const float* heights = content.heights.getRow(rowFromTop);
    for (std::uint32_t column = 0; column < content.heights.getColumns(); ++column) {
        const std::uint16_t word = content.scale.getWord(heights[column]);
        // Column 3 goes to bytes 6 and 7, in the machine's own byte order; memcpy asks no
        // alignment of the byte pointer.
        std::memcpy(bytes + 2 * std::size_t(column), &word, sizeof word);
    }
}

bool setTags(TIFF* tiff, const HeightfieldContent& content, bool words)
{
    const Heightfield& heights = content.heights;
    std::string software = "orv";
    // Without such a field the tag says "orv"; with several, the last one wins.
    for (const auto& [keyword, text] : content.fields) {
        if (keyword == "Software")
            software = text;
    }
    // The chain stops at the first tag that libtiff refuses. The strip size has to come after the
    // width, the sample layout and the compression, because TIFFDefaultStripSize works from the
    // size of a scan line, which those tags determine.
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, heights.getColumns()) == 1 &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, heights.getRows()) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, words ? 16 : 32) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, words ? SAMPLEFORMAT_UINT : SAMPLEFORMAT_IEEEFP) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) == 1 &&
           TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SOFTWARE, software.c_str()) == 1 &&
           (content.description.empty() ||
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, content.description.c_str()) == 1);
}

bool writeTiff(std::FILE* file, const HeightfieldContent& content, bool words, std::string& error)
{
    const Heightfield& heights = content.heights;
    TiffStream stream(file);
    const TiffOptions options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) {
        error = "libtiff could not start";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepFirstMessage, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, &stream);
    bool written = false;
    {
        // Classic TIFF: 16384 x 16384 floats are 1 GiB, below its 4 GiB.
        TiffFile tiff(TIFFClientOpenExt("heights", "w", &stream, readNothing, writeBytes, seekTo, closeNothing,
                                        getSize, mapNothing, unmapNothing, options.get()),
                      TIFFClose);
        if (tiff && setTags(tiff.get(), content, words)) {
            // The words encoded a band of rows at a time on the content's
            // threads; the floats are the heights' own bytes.
            const std::size_t lineBytes = std::size_t(heights.getColumns()) * (words ? 2 : 4);
            // Stays null for floats, and the loop below picks its source of rows by that.
            std::unique_ptr<BandedRows> encoded;
            if (words)
                encoded = std::make_unique<BandedRows>(
                    heights.getRows(), lineBytes, content.threads,
                    [&content](std::uint32_t row, std::uint8_t* bytes) { encodeWords(content, row, bytes); });
            // A line of its own: libtiff takes a buffer it may change.
            std::vector<std::uint8_t> line(lineBytes);
            written = true;
            for (std::uint32_t row = 0; written && row < heights.getRows(); ++row) {
                const void* bytes = encoded ? static_cast<const void*>(encoded->getRow(row)) : heights.getRow(row);
                std::memcpy(line.data(), bytes, lineBytes);
                written = TIFFWriteScanline(tiff.get(), line.data(), row, 0) == 1;
            }
            // The directory is written only once every row has been accepted.
            written = written && TIFFWriteDirectory(tiff.get()) == 1;
        }
    }
    // The TIFF is closed by now, so whatever libtiff still wrote on closing has reached the
    // stream. After a failure finish is not called, and a file that cannot seek receives none of
    // the buffered bytes.
    if (written && !stream.finish()) {
        error = std::strerror(errno);
        return false;
    }
    if (!written)
        error = stream.describeFailure();
    return written;
}

} // namespace

bool writeTiffHeightmap(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeTiff(file, content, true, error);
}

bool writeTiffFloat(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    return writeTiff(file, content, false, error);
}

} // namespace orv::render
