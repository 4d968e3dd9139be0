#include "render/rawwriter.h"

#include "render/heightscale.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace orv::render {

namespace {

/// Writes one row of bytes after another as `encode` fills them.
bool writeRows(std::FILE* file, const Heightfield& heights, std::size_t bytesPerHeight,
               const std::function<void(const float*, std::uint8_t*)>& encode, std::string& error)
{
    std::vector<std::uint8_t> row(std::size_t(heights.getColumns()) * bytesPerHeight);
    bool written = true;
    for (std::uint32_t rowFromTop = 0; written && rowFromTop < heights.getRows(); ++rowFromTop) {
        encode(heights.getRow(rowFromTop), row.data());
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    if (!written) {
        error = std::strerror(errno);
    }
    return written;
}

} // namespace

bool writeRawR16(std::FILE* file, const Heightfield& heights, const WriteContext& context, std::string& error)
{
    const HeightScale& scale = context.scale;
    const std::uint32_t size = heights.getColumns();
    return writeRows(
        file, heights, 2,
        [&scale, size](const float* values, std::uint8_t* bytes) {
            for (std::uint32_t column = 0; column < size; ++column) {
                const std::uint16_t word = scale.getWord(values[column]);
                bytes[2 * column] = static_cast<std::uint8_t>(word & 0xff);
                bytes[2 * column + 1] = static_cast<std::uint8_t>(word >> 8);
            }
        },
        error);
}

bool writeRawF32(std::FILE* file, const Heightfield& heights, const WriteContext&, std::string& error)
{
    const std::uint32_t size = heights.getColumns();
    return writeRows(
        file, heights, 4,
        [size](const float* values, std::uint8_t* bytes) {
            for (std::uint32_t column = 0; column < size; ++column) {
                std::uint32_t word = 0;
                std::memcpy(&word, &values[column], sizeof word);
                for (int byte = 0; byte < 4; ++byte) {
                    bytes[4 * column + byte] = static_cast<std::uint8_t>(word >> (8 * byte));
                }
            }
        },
        error);
}

} // namespace orv::render
