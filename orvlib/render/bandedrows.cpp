/*
 * Serves a picture's rows from one buffer that holds a band of them, refilled in parallel whenever
 * the row asked for lies outside it.
 */
#include "render/bandedrows.h"

#include "cpu/blockscheduler.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace orv::render {

namespace {

// Enough rows for every thread, few enough that a band stays a few megabytes.
constexpr std::size_t kBandBytes = std::size_t(4) << 20;

} // namespace

// Rows of 16384 bytes give 4194304 / 16384 = 256 rows a band. A row longer than a band gives 0,
// raised to 1; the inner max calls keep the division and the clamp's bounds valid when rowBytes or
// rows is 0.
BandedRows::BandedRows(std::uint32_t rows, std::size_t rowBytes, unsigned threads, Encode encode)
    : m_rows(rows)
    , m_rowBytes(rowBytes)
    , m_threads(threads)
    , m_encode(std::move(encode))
    , m_rowsPerBand(static_cast<std::uint32_t>(
          std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(rowBytes, 1), 1, std::max<std::uint32_t>(rows, 1))))
    , m_firstRow(rows)
{
}

const std::uint8_t* BandedRows::getRow(std::uint32_t rowFromTop)
{
    if (rowFromTop >= m_rows)
        throw std::out_of_range("Row " + std::to_string(rowFromTop) + " of " + std::to_string(m_rows));
    if (m_firstRow == m_rows || rowFromTop < m_firstRow || rowFromTop >= m_firstRow + m_rowsPerBand) {
        // Bands start at multiples of m_rowsPerBand: with 256 a band, row 300 of 400 loads from
        // row 256, and count is the 144 rows left.
        m_firstRow = rowFromTop - rowFromTop % m_rowsPerBand;
        const std::uint32_t count = std::min(m_rowsPerBand, m_rows - m_firstRow);
        m_band.resize(std::size_t(count) * m_rowBytes);
        cpu::forEachRange(count, m_threads, [this](std::size_t first, std::size_t last) {
            for (std::size_t row = first; row < last; ++row)
                m_encode(static_cast<std::uint32_t>(m_firstRow + row), m_band.data() + row * m_rowBytes);
        });
    }
    return m_band.data() + std::size_t(rowFromTop - m_firstRow) * m_rowBytes;
}

} // namespace orv::render
