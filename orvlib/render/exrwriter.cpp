/*
 * Writes a heightfield as an OpenEXR file with one part. writeExr opens an ExrFile over an
 * ExrStream, declares the part, its attributes and its channel, writes the header and then hands
 * the values to writeScanLines. The library's bytes come back through writeAt, which puts them
 * into the file or, when that cannot seek, into memory. Failures travel as result codes that skip
 * the steps after them, while the stream keeps the message that explains them.
 */
#include "render/exrwriter.h"

// OpenEXR's C core, not its C++ library: the C++ one and the Imath, Iex and
// IlmThread libraries it pulls in cost every run of orv over a millisecond of
// loading, EXR file or not.
#include <openexr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace orv::render {

namespace {

// Where the library's bytes go, at the offsets it gives, and its first message.
struct ExrStream {
    std::FILE* file;
    /// When the file cannot seek, the bytes wait in `pending` until the
    /// library is done.
    bool seekable;
    // Where the next fwrite lands, so that writeAt seeks only when the library asks for another
    // offset.
    std::uint64_t position;
    std::string pending;
    std::string message;

    // Succeeds without touching the file when nothing waits, which is the case for every seekable
    // file.
    bool flushPending()
    {
        return pending.empty() || std::fwrite(pending.data(), 1, pending.size(), file) == pending.size();
    }
};

// The first message of a failing call, as the library words it.
void keepFirstMessage(exr_const_context_t context, exr_result_t, const char* message)
{
    // The handler is given only the context, so the stream is fetched from its user data; without
    // one the message is dropped.
    void* userData = nullptr;
    if (exr_get_user_data(context, &userData) == EXR_ERR_SUCCESS && userData != nullptr) {
        std::string& kept = static_cast<ExrStream*>(userData)->message;
        // Later messages may only be consequences of the first failure, so they do not replace it.
        if (kept.empty())
            kept = message;
    }
}

std::int64_t writeAt(exr_const_context_t context, void* userData, const void* buffer, std::uint64_t size,
                     std::uint64_t offset, exr_stream_error_func_ptr_t reportError)
{
    ExrStream& stream = *static_cast<ExrStream*>(userData);
    const char* bytes = static_cast<const char*>(buffer);
    if (!stream.seekable) {
        // Grows the string only when the write ends beyond it. With 100 bytes held, 20 bytes at
        // offset 40 overwrite in place, while 10 bytes at offset 150 grow it to 160 and leave
        // zeros in 100 to 149 until a later write fills them.
        if (stream.pending.size() < offset + size)
            stream.pending.resize(offset + size);
        stream.pending.replace(offset, size, bytes, size);
        return static_cast<std::int64_t>(size);
    }
    // Writes that follow one another need no seek; going back to fill in the chunk table does.
    if (stream.position != offset
        && fseeko(stream.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        reportError(context, EXR_ERR_WRITE_IO, "Couldn't seek to %llu", static_cast<unsigned long long>(offset));
        return -1;
    }
    stream.position = offset;
    if (std::fwrite(bytes, 1, size, stream.file) != size) {
        reportError(context, EXR_ERR_WRITE_IO, "%s", std::strerror(errno));
        return -1;
    }
    stream.position += size;
    return static_cast<std::int64_t>(size);
}

// A file being written, finished when it goes.
class ExrFile {
public:
    // The name "heights" is only a label, since write_fn takes the bytes. The stream is borrowed
    // and must outlive this object, whose finish can still write to it. A failed start is kept in
    // m_result for the caller to check.
    explicit ExrFile(ExrStream& stream)
    {
        exr_context_initializer_t initializer = EXR_DEFAULT_CONTEXT_INITIALIZER;
        initializer.error_handler_fn = keepFirstMessage;
        initializer.write_fn = writeAt;
        initializer.user_data = &stream;
        m_result = exr_start_write(&m_context, "heights", EXR_WRITE_FILE_DIRECTLY, &initializer);
    }
    ~ExrFile() { finish(); }
    ExrFile(const ExrFile&) = delete;
    ExrFile& operator=(const ExrFile&) = delete;

    exr_context_t get() const { return m_context; }
    exr_result_t getResult() const { return m_result; }

    /// Writes the chunk offsets and closes the file.
    exr_result_t finish()
    {
        // Makes a second call harmless: after an explicit finish the destructor has nothing left
        // to do.
        if (m_context == nullptr)
            return EXR_ERR_SUCCESS;
        const exr_result_t result = exr_finish(&m_context);
        m_context = nullptr;
        return result;
    }

private:
    exr_context_t m_context = nullptr;
    exr_result_t m_result;
};

// The channel "Y", scan line chunk after chunk, top row first.
exr_result_t writeScanLines(exr_context_t context, int part, const float* values, int width, int height)
{
    // Stays 0 when the query fails, but the loop tests the result first and so never steps by 0.
    std::int32_t linesPerChunk = 0;
    exr_result_t result = exr_get_scanlines_per_chunk(context, part, &linesPerChunk);
    exr_encode_pipeline_t encoder{};
    bool encoderReady = false;
    // y is the first line of a chunk: with 16 lines a chunk, a height of 40 gives chunks at 0, 16
    // and 32, the last with 8 lines.
    for (int y = 0; result == EXR_ERR_SUCCESS && y < height; y += linesPerChunk) {
        exr_chunk_info_t chunk{};
        result = exr_write_scanline_chunk_info(context, part, y, &chunk);
        if (result != EXR_ERR_SUCCESS)
            break;
        // The encoder is set up for the first chunk and only updated for later ones, so its
        // buffers and chosen routines are reused.
        result = encoderReady ? exr_encoding_update(context, part, &chunk, &encoder)
                              : exr_encoding_initialize(context, part, &chunk, &encoder);
        if (result != EXR_ERR_SUCCESS)
            break;
        // Index 0 is the only channel, "Y". Its source is set again for each chunk because the
        // start moves with y; the 64-bit product keeps the offset from overflowing in large
        // pictures.
        exr_coding_channel_info_t& channel = encoder.channels[0];
        // The pipeline only reads from here.
        channel.encode_from_ptr = reinterpret_cast<const std::uint8_t*>(values + std::int64_t(y) * width);
        // Strides are in bytes: the values are packed, so a width of 1000 gives 4 from pixel to
        // pixel and 4000 from line to line.
        channel.user_pixel_stride = sizeof(float);
        channel.user_line_stride = static_cast<std::int32_t>(sizeof(float)) * width;
        channel.user_bytes_per_element = sizeof(float);
        channel.user_data_type = EXR_PIXEL_FLOAT;
        if (!encoderReady) {
            // The choice depends on the channel's user type and strides, so it has to come after
            // they are set.
            result = exr_encoding_choose_default_routines(context, part, &encoder);
            encoderReady = result == EXR_ERR_SUCCESS;
        }
        if (result == EXR_ERR_SUCCESS)
            result = exr_encoding_run(context, part, &encoder);
    }
    if (encoderReady)
        exr_encoding_destroy(context, &encoder);
    return result;
}

} // namespace

bool writeExr(std::FILE* output, const HeightfieldContent& content, std::string& error)
{
    const Heightfield& heights = content.heights;
    const int width = static_cast<int>(heights.getColumns());
    const int height = static_cast<int>(heights.getRows());
    // Negative for a pipe or FIFO, which selects writing through memory, with offsets counted from
    // 0.
    const off_t start = ftello(output);
    ExrStream stream{output, start >= 0, start >= 0 ? static_cast<std::uint64_t>(start) : 0, {}, {}};
    exr_result_t result;
    {
        // The scope ends the ExrFile before flushPending runs, so that whatever finishing writes
        // is already in the pending bytes.
        ExrFile file(stream);
        result = file.getResult();
        int part = 0;
        // From here each step runs only if all before it succeeded, so result keeps the first
        // failure. The part, its required attributes, the channel and the text fields must be in
        // place before the header is written, and the header before any scan line.
        if (result == EXR_ERR_SUCCESS)
            result = exr_add_part(file.get(), nullptr, EXR_STORAGE_SCANLINE, &part);
        // What the C++ library's default header holds: ZIP, in increasing Y.
        if (result == EXR_ERR_SUCCESS)
            result = exr_initialize_required_attr_simple(file.get(), part, width, height, EXR_COMPRESSION_ZIP);
        if (result == EXR_ERR_SUCCESS)
            result = exr_add_channel(file.get(), part, "Y", EXR_PIXEL_FLOAT, EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1);
        for (const auto& [name, text] : content.fields) {
            if (result == EXR_ERR_SUCCESS)
                result = exr_attr_set_string(file.get(), part, name.c_str(), text.c_str());
        }
        if (result == EXR_ERR_SUCCESS)
            result = exr_write_header(file.get());
        if (result == EXR_ERR_SUCCESS)
            result = writeScanLines(file.get(), part, heights.getValues().data(), width, height);
        // Called here rather than left to the destructor, which would discard the result of
        // writing the chunk offsets.
        if (result == EXR_ERR_SUCCESS)
            result = file.finish();
    }
    // After a failure the pending bytes are not written, so a FIFO receives no part of a broken
    // picture.
    if (result == EXR_ERR_SUCCESS && !stream.flushPending()) {
        error = std::strerror(errno);
        return false;
    }
    if (result != EXR_ERR_SUCCESS) {
        // The kept message tells the particular cause, such as the system's reason for a failed
        // write; the library's text for the code is the fallback.
        error = "OpenEXR: " + (stream.message.empty() ? std::string(exr_get_default_error_message(result))
                                                      : stream.message);
        return false;
    }
    // The file is left open, and stdio may still buffer its last bytes, so the caller's flush or
    // close can still fail.
    return true;
}

} // namespace orv::render
