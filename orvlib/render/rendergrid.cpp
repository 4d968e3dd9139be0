/*
 * Works out where a grid's samples lie and how far apart they are, and tests whether it can be
 * rendered. The window's size comes from cpu::RegionGrid, while positions and spacings are
 * computed from the full width and height. findPrecisionProblem divides by the spacing, so its
 * answer means something only for a grid that findGridProblem has passed.
 */
#include "render/rendergrid.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace orv::render {

RenderGrid RenderGrid::square(std::uint32_t size, double originX, double originY, double extent)
{
    RenderGrid grid;
    grid.width = grid.height = size;
    grid.originX = originX;
    grid.originY = originY;
    grid.extentX = grid.extentY = extent;
    return grid;
}

cpu::RegionGrid RenderGrid::toRegionGrid(cpu::RowOrder rowOrder) const
{
    cpu::RegionGrid grid;
    grid.originX = originX;
    grid.originY = originY;
    grid.extentX = extentX;
    grid.extentY = extentY;
    grid.columns = width;
    grid.rows = height;
    grid.sampling = sampling;
    grid.rowOrder = rowOrder;
    grid.window = window;
    return grid;
}

std::uint32_t RenderGrid::getColumns() const
{
    return static_cast<std::uint32_t>(toRegionGrid(cpu::RowOrder::BottomUp).getWindowColumns());
}

std::uint32_t RenderGrid::getRows() const
{
    return static_cast<std::uint32_t>(toRegionGrid(cpu::RowOrder::BottomUp).getWindowRows());
}

float RenderGrid::getPositionX(std::uint32_t column) const
{
    // The window shifts the index but the count stays the whole grid's: with firstColumn 512,
    // column 0 is the grid's column 512, and two windows that share a column get the same float
    // for it.
    return cpu::getSamplePosition(originX, extentX, window.firstColumn + column, width, sampling);
}

float RenderGrid::getPositionY(std::uint32_t rowFromBottom) const
{
    return cpu::getSamplePosition(originY, extentY, window.firstRow + rowFromBottom, height, sampling);
}

namespace {

std::string describeSides(const RenderGrid& grid)
{
    return grid.width == grid.height ? std::to_string(grid.width)
                                     : std::to_string(grid.width) + " x " + std::to_string(grid.height);
}

} // namespace

optional<std::string> findGridProblem(const RenderGrid& grid)
{
    // What is computed at once is the window: a set of tiles may be larger.
    if (grid.width == 0 || grid.height == 0 || grid.getColumns() > kMaxGridSize || grid.getRows() > kMaxGridSize) {
        return "The grid size must be between 1 and " + std::to_string(kMaxGridSize) + ", not "
            + describeSides(grid);
    }
    // Both sides are nonzero here, so a count of 0 comes from the window.
    if (grid.getColumns() == 0 || grid.getRows() == 0) {
        return std::string("The grid's window lies outside its ") + describeSides(grid) + " samples";
    }
    if (!std::isfinite(grid.originX) || !std::isfinite(grid.originY)) {
        return std::string("The grid origin must be finite");
    }
    if (!std::isfinite(grid.extentX) || !(grid.extentX > 0.0) || !std::isfinite(grid.extentY)
        || !(grid.extentY > 0.0)) {
        return std::string("The grid extent must be finite and positive");
    }
    return nullopt;
}

namespace {

// The spacing of neighbouring samples along an axis of `count` samples.
double getSampleSpacing(double extent, std::uint32_t count, cpu::Sampling sampling)
{
    // Corners puts samples on both ends of the extent, so 5 samples over 1.0 lie 0.25 apart,
    // against 0.2 for centers. A single sample has no neighbour, and the whole extent stands in to
    // avoid dividing by 0.
    if (sampling == cpu::Sampling::Corners)
        return count < 2 ? extent : extent / (count - 1);
    return extent / count;
}

} // namespace

double RenderGrid::getSpacingX() const
{
    return getSampleSpacing(extentX, width, sampling);
}

double RenderGrid::getSpacingY() const
{
    return getSampleSpacing(extentY, height, sampling);
}

namespace {

// The step between neighbouring floats at the largest position of an axis.
double getFloatStep(double origin, double extent)
{
    // Floats lie farther apart as their magnitude grows, so the end farther from 0 is the worst
    // case: for origin -10 and extent 4 that is 10, not 6.
    const float far = static_cast<float>(std::max(std::fabs(origin), std::fabs(origin + extent)));
    return static_cast<double>(std::nextafter(far, INFINITY)) - far;
}

} // namespace

optional<std::string> findPrecisionProblem(const RenderGrid& grid)
{
    const double ratioX = getFloatStep(grid.originX, grid.extentX)
        / getSampleSpacing(grid.extentX, grid.width, grid.sampling);
    const double ratioY = getFloatStep(grid.originY, grid.extentY)
        / getSampleSpacing(grid.extentY, grid.height, grid.sampling);
    const double ratio = std::max(ratioX, ratioY);
    // With 512 centers over an extent of 1 at origin 10000, floats step by 1/1024 and samples by
    // 1/512: the ratio is 0.5 and warns. At origin 1000 the ratio is about 0.03 and passes.
    if (!(ratio > 0.1))
        return nullopt;
    std::ostringstream text;
    text << std::setprecision(2) << "The grid lies far from the origin for its spacing: float positions there step by "
         << ratio << " of a sample spacing, more than a tenth, so the heights come out stair-stepped and the CPU's"
         << " and the GPU's may differ; move the origin nearer to 0 or sample a larger extent";
    return text.str();
}

} // namespace orv::render
