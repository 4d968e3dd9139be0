#include "render/rawwriter.h"

#include "render/bandedrows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace orv::render {

namespace {

/// Writes the rows of `rows` one after another, the top first.
bool writeRows(std::FILE* file, std::uint32_t rowCount, std::size_t rowBytes, BandedRows& rows, std::string& error)
{
    bool written = true;
    for (std::uint32_t rowFromTop = 0; written && rowFromTop < rowCount; ++rowFromTop) {
        written = std::fwrite(rows.getRow(rowFromTop), 1, rowBytes, file) == rowBytes;
    }
    if (!written) {
        error = std::strerror(errno);
    }
    return written;
}

/// Writes `bytes` of `data` a few megabytes at a time, each part handed to
/// the disk as soon as it is written: the file's replacement waits for all of
/// it on the disk before it takes the target's place, and most of that wait
/// then overlaps the writing instead of following it.
bool writeStreamingOut(std::FILE* file, const std::uint8_t* data, std::size_t bytes)
{
    constexpr std::size_t kPartBytes = std::size_t(4) << 20;
    for (std::size_t done = 0; done < bytes; done += kPartBytes) {
        const std::size_t part = std::min(kPartBytes, bytes - done);
        if (std::fwrite(data + done, 1, part, file) != part || std::fflush(file) != 0)
            return false;
#ifdef __linux__
        // Only a hint: a pipe or a device refuses it, and nothing is lost.
        sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    return true;
}

bool isLittleEndian()
{
    const std::uint32_t one = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

bool writeRawR16(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    const Heightfield& heights = content.heights;
    const HeightScale& scale = content.scale;
    const std::uint32_t columns = heights.getColumns();
    BandedRows rows(heights.getRows(), std::size_t(columns) * 2, content.threads,
                    [&](std::uint32_t rowFromTop, std::uint8_t* bytes) {
                        const float* values = heights.getRow(rowFromTop);
                        for (std::uint32_t column = 0; column < columns; ++column) {
                            const std::uint16_t word = scale.getWord(values[column]);
                            bytes[2 * column] = static_cast<std::uint8_t>(word & 0xff);
                            bytes[2 * column + 1] = static_cast<std::uint8_t>(word >> 8);
                        }
                    });
    return writeRows(file, heights.getRows(), std::size_t(columns) * 2, rows, error);
}

bool writeRawF32(std::FILE* file, const HeightfieldContent& content, std::string& error)
{
    const Heightfield& heights = content.heights;
    const std::size_t rowBytes = std::size_t(heights.getColumns()) * 4;
    // The file's bytes are the heights' own on a little-endian machine.
    if (isLittleEndian()) {
        const std::size_t bytes = rowBytes * heights.getRows();
        if (!writeStreamingOut(file, reinterpret_cast<const std::uint8_t*>(heights.getValues().data()), bytes)) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    BandedRows rows(heights.getRows(), rowBytes, content.threads, [&](std::uint32_t rowFromTop, std::uint8_t* bytes) {
        const float* values = heights.getRow(rowFromTop);
        for (std::uint32_t column = 0; column < heights.getColumns(); ++column) {
            std::uint32_t word = 0;
            std::memcpy(&word, &values[column], sizeof word);
            for (int byte = 0; byte < 4; ++byte) {
                bytes[4 * column + byte] = static_cast<std::uint8_t>(word >> (8 * byte));
            }
        }
    });
    return writeRows(file, heights.getRows(), rowBytes, rows, error);
}

} // namespace orv::render
