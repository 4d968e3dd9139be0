#pragma once

#include "render/heightfield.h"
#include "render/heightscale.h"

#include <cstdint>

namespace orv::render {

/// A picture of a heightfield for people: each pixel takes the colour of its
/// height on a ramp from low (dark green) to high (white), darkened by hill
/// shading under a light from the upper left. The relief is exaggerated by the
/// value range, not the heights' units, so that flat and steep documents both
/// show their shape.
class ShadedRelief {
public:
    /// Coloured by `scale`'s place of each height, shaded by it too.
    ShadedRelief(const Heightfield& heights, const HeightScale& scale);

    /// Fills `rgb` with 3 bytes per pixel of row `rowFromTop`; rows may be
    /// filled from several threads at once.
    void getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

private:
    double getRelief(std::uint32_t column, std::uint32_t rowFromTop) const;

    const Heightfield& m_heights;
    HeightScale m_scale;
    double m_reliefHeight;
};

} // namespace orv::render
