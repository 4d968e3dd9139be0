#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv::render {

/// The rows of a file being written, encoded a band of rows at a time on all
/// threads: the writer asks for the rows in its order, and the band of a row
/// is encoded, row by row in parallel, when a row of it is first asked for.
/// Only one band is held, whatever the file's size.
class BandedRows {
public:
    /// Fills row `rowFromTop`'s `rowBytes` bytes; called from several threads
    /// at once, each for rows of its own.
    using Encode = std::function<void(std::uint32_t rowFromTop, std::uint8_t* bytes)>;

    /// `threads` as cpu::forEachRange takes them (0: one per CPU that the
    /// process may run on).
    BandedRows(std::uint32_t rows, std::size_t rowBytes, unsigned threads, Encode encode);

    /// Row `rowFromTop`'s bytes, valid until a row of another band is asked for.
    const std::uint8_t* getRow(std::uint32_t rowFromTop);

private:
    std::uint32_t m_rows;
    std::size_t m_rowBytes;
    unsigned m_threads;
    Encode m_encode;
    std::uint32_t m_rowsPerBand;
    // The first row of the band held; m_rows before the first.
    std::uint32_t m_firstRow;
    std::vector<std::uint8_t> m_band;
};

} // namespace orv::render
