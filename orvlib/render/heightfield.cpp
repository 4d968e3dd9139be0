/*
 * Stores a grid of heights in one row-major array and summarises it. Rows are handed out as
 * pointers into that array, so several threads can fill or read different rows at once.
 * HeightStatistics::of relies on this: it reduces each row to a RowStatistics in parallel, then
 * combines those on the calling thread.
 */
#include "render/heightfield.h"

#include "cpu/blockscheduler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace orv::render {

namespace {

// Valid indices end at size - 1, so a field without columns or rows refuses every index.
void checkIndex(std::uint32_t index, std::uint32_t size, const char* what)
{
    if (index >= size)
        throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " of a heightfield of " +
                                std::to_string(size));
}

} // namespace

// The product is taken in size_t: 70000 x 70000 is 4.9 billion values, more than 32 bits hold.
Heightfield::Heightfield(std::uint32_t columns, std::uint32_t rows)
    : m_columns(columns)
    , m_rows(rows)
    , m_values(std::size_t(columns) * rows, 0.0f)
{
}

// Without a fill value the vector constructs its elements through DefaultInitialising, which
// leaves the floats indeterminate; reading one before it is written is undefined.
Heightfield::Heightfield(std::uint32_t columns, std::uint32_t rows, Unwritten)
    : m_columns(columns)
    , m_rows(rows)
    , m_values(std::size_t(columns) * rows)
{
}

float Heightfield::getHeight(std::uint32_t column, std::uint32_t rowFromTop) const
{
    // Checked apart from the row, because a column past the end would otherwise give a value of
    // the next row.
    checkIndex(column, m_columns, "Column");
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values[std::size_t(rowFromTop) * m_columns + column];
}

const float* Heightfield::getRow(std::uint32_t rowFromTop) const
{
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values.data() + std::size_t(rowFromTop) * m_columns;
}

// The pointer is good for m_columns floats; only the row is checked, so staying within it is up to
// the caller.
float* Heightfield::getRow(std::uint32_t rowFromTop)
{
    checkIndex(rowFromTop, m_rows, "Row");
    return m_values.data() + std::size_t(rowFromTop) * m_columns;
}

namespace {

/// The statistics of one row, with the sum of its finite values.
struct RowStatistics {
    // Starting from the opposite infinities lets the first finite value replace both, and a row
    // without one leaves the field's range unchanged when combined.
    float low = INFINITY;
    float high = -INFINITY;
    double sum = 0.0;
    std::uint64_t finiteCount = 0;
    std::uint64_t nanCount = 0;
    std::uint64_t infiniteCount = 0;
};

RowStatistics getRowStatistics(const float* values, std::uint32_t count)
{
    RowStatistics row;
    for (std::uint32_t column = 0; column < count; ++column) {
        const float value = values[column];
        // NaN and infinities are only counted: either would spoil the sum, and an infinity would
        // also take over the range.
        if (std::isnan(value)) {
            ++row.nanCount;
        } else if (std::isinf(value)) {
            ++row.infiniteCount;
        } else {
            ++row.finiteCount;
            row.low = std::min(row.low, value);
            row.high = std::max(row.high, value);
            row.sum += value;
        }
    }
    return row;
}

} // namespace

HeightStatistics HeightStatistics::of(const Heightfield& heights, unsigned threads)
{
    // Row by row on all threads, then added up in the rows' order, so that
    // the mean does not depend on the threads.
    std::vector<RowStatistics> rows(heights.getRows());
    // Each thread writes only the entries of its own rows, so no locking is needed.
    cpu::forEachRange(rows.size(), threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t row = first; row < last; ++row)
            rows[row] = getRowStatistics(heights.getRow(static_cast<std::uint32_t>(row)), heights.getColumns());
    });
    HeightStatistics statistics;
    float low = INFINITY;
    float high = -INFINITY;
    double sum = 0.0;
    for (const RowStatistics& row : rows) {
        statistics.finiteCount += row.finiteCount;
        statistics.nanCount += row.nanCount;
        statistics.infiniteCount += row.infiniteCount;
        low = std::min(low, row.low);
        high = std::max(high, row.high);
        // Floating-point addition depends on its order, which is fixed here and within each row.
        // Rows (1, NaN) and (3, infinity) give sums 1 and 3, so a mean of 4 / 2 = 2, with one NaN
        // and one infinity.
        sum += row.sum;
    }
    // Without a finite value low and high are still infinite and the mean would be 0 / 0, so the
    // three keep their initial 0.
    if (statistics.finiteCount > 0) {
        statistics.min = low;
        statistics.max = high;
        statistics.mean = sum / static_cast<double>(statistics.finiteCount);
    }
    return statistics;
}

} // namespace orv::render
