#pragma once

#include "cpu/evaluator.h"
#include "optional.h"

#include <cstdint>
#include <string>

namespace orv::render {

/// The largest grid side rendered: 16384 x 16384 heights take 1 GiB on the CPU.
constexpr std::uint32_t kMaxGridSize = 16384;

/// The positions a height function is evaluated at: the region from
/// (originX, originY) to (originX + extentX, originY + extentY) sampled on
/// width x height positions as `sampling` says, each computed in double and
/// rounded once to float by cpu::getSamplePosition, on the CPU and for the GPU
/// alike. What is rendered is `window` of that grid (all of it by default):
/// a tile of a set renders the set's own positions, so that tiles join as one
/// grid would.
struct RenderGrid {
    std::uint32_t width = 512;
    std::uint32_t height = 512;
    double originX = 0.0;
    double originY = 0.0;
    double extentX = 1.0;
    double extentY = 1.0;
    cpu::Sampling sampling = cpu::Sampling::Centers;
    cpu::GridWindow window;

    /// A square grid of `size` x `size` over a square region.
    static RenderGrid square(std::uint32_t size, double originX, double originY, double extent);

    /// The columns and rows rendered: those of the window.
    std::uint32_t getColumns() const;
    std::uint32_t getRows() const;
    /// The position of column `column` and row `rowFromBottom` of the window.
    float getPositionX(std::uint32_t column) const;
    float getPositionY(std::uint32_t rowFromBottom) const;
    /// The distance between neighbouring samples along x and along y.
    double getSpacingX() const;
    double getSpacingY() const;
    /// The same grid for the CPU evaluator, its rows in `rowOrder`.
    cpu::RegionGrid toRegionGrid(cpu::RowOrder rowOrder) const;
};

/// Why `grid` cannot be rendered (a side of 0 or above kMaxGridSize, a window
/// outside it, an origin that is not finite, an extent that is not finite and
/// positive), or nothing.
optional<std::string> findGridProblem(const RenderGrid& grid);

/// A warning's text when the float positions of `grid` are coarse against its
/// sample spacing (far from the origin, a float's step exceeds a tenth of the
/// spacing, and the heights come out stair-stepped), or nothing.
optional<std::string> findPrecisionProblem(const RenderGrid& grid);

} // namespace orv::render
