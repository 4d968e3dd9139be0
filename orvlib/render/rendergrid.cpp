/*
 * Places the sample points of a grid at the centres of its cells, the same way on both axes, and
 * rejects grids whose size, origin or extent cannot be used.
 */
#include "render/rendergrid.h"

#include <cmath>

namespace orv::render {

namespace {

float gridCoordinate(double origin, double extent, std::uint32_t index, std::uint32_t size)
{
    // For origin 0, extent 1 and size 4, index 0 gives 0.125 and index 3 gives 0.875.
    return static_cast<float>(origin + extent * ((static_cast<double>(index) + 0.5) / static_cast<double>(size)));
}

} // namespace

float RenderGrid::getPositionX(std::uint32_t column) const
{
    return gridCoordinate(originX, extent, column, size);
}

float RenderGrid::getPositionY(std::uint32_t rowFromBottom) const
{
    return gridCoordinate(originY, extent, rowFromBottom, size);
}

optional<std::string> findGridProblem(const RenderGrid& grid)
{
    if (grid.size == 0 || grid.size > kMaxGridSize) {
        return "The grid size must be between 1 and " + std::to_string(kMaxGridSize) + ", not "
            + std::to_string(grid.size);
    }
    if (!std::isfinite(grid.originX) || !std::isfinite(grid.originY)) {
        return std::string("The grid origin must be finite");
    }
    // NaN and infinity fail the first test, zero and negative extents the second.
    if (!std::isfinite(grid.extent) || !(grid.extent > 0.0)) {
        return std::string("The grid extent must be finite and positive");
    }
    return nullopt;
}

} // namespace orv::render
