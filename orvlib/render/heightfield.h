#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orv::render {

/// Makes the elements of a vector default-initialised: floats that are not
/// written until the vector's owner writes them all.
template <typename T>
struct DefaultInitialising : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitialising<U>;
    };
    DefaultInitialising() = default;
    template <typename U>
    DefaultInitialising(const DefaultInitialising<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

/// Columns x rows heights, stored row by row from the top: the first row
/// holds the highest y, each row runs from the lowest x to the highest. Every
/// output format lays its rows out in this order.
class Heightfield {
public:
    using Values = std::vector<float, DefaultInitialising<float>>;
    /// Asks for heights that are left unwritten, for a caller that writes
    /// every one: a large field's pages are then first touched by the threads
    /// that compute its heights rather than cleared on one.
    struct Unwritten {};

    /// All heights 0; throws std::bad_alloc when the memory is not there.
    Heightfield(std::uint32_t columns, std::uint32_t rows);
    /// Heights to be written before they are read.
    Heightfield(std::uint32_t columns, std::uint32_t rows, Unwritten);
    /// A square of size x size.
    explicit Heightfield(std::uint32_t size) : Heightfield(size, size) {}

    std::uint32_t getColumns() const { return m_columns; }
    std::uint32_t getRows() const { return m_rows; }
    const Values& getValues() const { return m_values; }

    /// A column or row outside the field throws std::out_of_range.
    float getHeight(std::uint32_t column, std::uint32_t rowFromTop) const;
    const float* getRow(std::uint32_t rowFromTop) const;
    float* getRow(std::uint32_t rowFromTop);

private:
    std::uint32_t m_columns;
    std::uint32_t m_rows;
    Values m_values;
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

    /// Counted on `threads` threads (0: one per CPU that the process may run
    /// on); the same numbers on any.
    static HeightStatistics of(const Heightfield& heights, unsigned threads = 0);
};

} // namespace orv::render
