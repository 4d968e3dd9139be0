#pragma once

#include "render/heightfield.h"

#include <cstdint>

namespace orv::render {

/// The tangent-space normals of a heightfield for an engine's normal map:
/// +X east (to the right), +Y north (up the picture), +Z out of the ground,
/// each component mapped from -1..1 onto 0..255. The slopes are central
/// differences of the heights (one-sided at the border) over the distance
/// between samples, in the units of the grid's extent; a difference that is
/// not finite counts as flat.
class NormalMap {
public:
    /// `spacingX` and `spacingY`: the distance between neighbouring samples;
    /// the heights count `exaggeration` times.
    NormalMap(const Heightfield& heights, double spacingX, double spacingY, double exaggeration);

    /// Fills `rgb` with 3 bytes per pixel of row `rowFromTop`.
    void getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

private:
    const Heightfield& m_heights;
    double m_factorX;
    double m_factorY;
};

} // namespace orv::render
