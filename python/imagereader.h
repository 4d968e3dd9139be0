#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv::python {

/// The samples of one heightmap picture, its rows top to bottom as the file
/// holds them: floats, or 8- or 16-bit words, one channel.
struct Image {
    std::size_t columns = 0;
    std::size_t rows = 0;
    /// 8 or 16 for words, 32 for floats.
    unsigned bits = 0;
    std::vector<std::uint8_t> bytes;
    /// The header's text fields (PNG text chunks, EXR string attributes, the
    /// TIFF's ImageDescription and Software), in the file's order.
    std::vector<std::pair<std::string, std::string>> fields;
};

/// Reads a grey PNG of 8 or 16 bits, a one-channel float OpenEXR or a
/// one-channel TIFF of 16-bit words or floats. Throws std::runtime_error with
/// the reason when the file cannot be read or holds something else.
Image readImage(const std::string& path);

} // namespace orv::python
