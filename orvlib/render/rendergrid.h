#pragma once

#include "optional.h"

#include <cstdint>
#include <string>

namespace orv::render {

/// The largest grid side rendered: 16384 x 16384 heights take 1 GiB on the CPU.
constexpr std::uint32_t kMaxGridSize = 16384;

/// The N x N positions a height function is evaluated at. Column i and row j,
/// counted from the bottom, lie at origin + extent * ((i + 0.5) / N, (j + 0.5) / N),
/// computed in double and rounded once to float.
struct RenderGrid {
    std::uint32_t size = 512;
    double originX = 0.0;
    double originY = 0.0;
    double extent = 1.0;

    float getPositionX(std::uint32_t column) const;
    float getPositionY(std::uint32_t rowFromBottom) const;
};

/// Why `grid` cannot be rendered (a size of 0 or above kMaxGridSize, an origin
/// that is not finite, an extent that is not finite and positive), or nothing.
optional<std::string> findGridProblem(const RenderGrid& grid);

} // namespace orv::render
