#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::render {

/// Columns x rows heights, stored row by row from the top: the first row
/// holds the highest y, each row runs from the lowest x to the highest. Every
/// output format lays its rows out in this order.
class Heightfield {
public:
    /// All heights 0; throws std::bad_alloc when the memory is not there.
    Heightfield(std::uint32_t columns, std::uint32_t rows);
    /// A square of size x size.
    explicit Heightfield(std::uint32_t size) : Heightfield(size, size) {}

    std::uint32_t getColumns() const { return m_columns; }
    std::uint32_t getRows() const { return m_rows; }
    const std::vector<float>& getValues() const { return m_values; }
    std::vector<float>& getValues() { return m_values; }

    /// A column or row outside the field throws std::out_of_range.
    float getHeight(std::uint32_t column, std::uint32_t rowFromTop) const;
    const float* getRow(std::uint32_t rowFromTop) const;
    float* getRow(std::uint32_t rowFromTop);

private:
    std::uint32_t m_columns;
    std::uint32_t m_rows;
    std::vector<float> m_values;
};

/// What a heightfield holds: the range and mean of its finite values and the
/// number of the others. With no finite value (finiteCount 0) min, max and
/// mean are 0 and mean nothing.
struct HeightStatistics {
    float min = 0.0f;
    float max = 0.0f;
    double mean = 0.0;
    std::uint64_t finiteCount = 0;
    std::uint64_t nanCount = 0;
    std::uint64_t infiniteCount = 0;

    static HeightStatistics of(const Heightfield& heights);
};

} // namespace orv::render
