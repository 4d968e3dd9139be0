#pragma once

#include "render/heightfield.h"

#include <cstdint>

namespace orv::render {

/// The tangent-space normals of a heightfield for an engine's normal map:
/// +X east (to the right), +Y north (up the picture), +Z out of the ground,
/// each component mapped from -1..1 onto 0..255. The slopes are the exact
/// gradient of the heights where the caller has it, else central differences
/// of the heights (one-sided at the border) over the distance between
/// samples, in the units of the grid's extent; a slope that is not finite
/// counts as flat.
class NormalMap {
public:
    /// From differences: `spacingX` and `spacingY` are the distance between
    /// neighbouring samples; the heights count `exaggeration` times.
    NormalMap(const Heightfield& heights, double spacingX, double spacingY, double exaggeration);
    /// From the gradient: `gradients` holds d/dx and d/dy of each height, 2
    /// floats per sample in the heights' order, and must outlive the map.
    NormalMap(const Heightfield& heights, const float* gradients, double exaggeration);

    /// Fills `rgb` with 3 bytes per pixel of row `rowFromTop`.
    void getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

private:
    void getGradientRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

    const Heightfield& m_heights;
    const float* m_gradients = nullptr;
    double m_factorX;
    double m_factorY;
};

} // namespace orv::render
