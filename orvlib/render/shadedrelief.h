#pragma once

#include "optional.h"
#include "render/heightfield.h"
#include "render/heightscale.h"

#include <cstdint>

namespace orv::render {

/// How steeply the relief's hill shading draws the heights.
struct ReliefShading {
    /// The distance between neighbouring samples along x and y, in the units
    /// of the grid's extent.
    double spacingX = 1.0;
    double spacingY = 1.0;
    /// The factor of the heights against those distances (1: as they are);
    /// nothing for the default, which draws the grid's mean slope at 45
    /// degrees, so that flat and steep documents, small and large extents,
    /// all show their shape.
    optional<double> exaggeration;
};

/// A picture of a heightfield for people: each pixel takes the colour of its
/// height on a ramp from low (dark green) to high (white) over the scale's
/// range, darkened by hill shading under a light from the upper left.
class ShadedRelief {
public:
    ShadedRelief(const Heightfield& heights, const HeightScale& scale, const ReliefShading& shading);

    /// The exaggeration the shading uses: the given one or the default.
    double getExaggeration() const { return m_exaggeration; }

    /// Fills `rgb` with 3 bytes per pixel of row `rowFromTop`.
    void getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

private:
    /// The height above the scale's low end, within its range.
    double getRelief(std::uint32_t column, std::uint32_t rowFromTop) const;
    double findDefaultExaggeration() const;

    const Heightfield& m_heights;
    HeightScale m_scale;
    ReliefShading m_shading;
    double m_exaggeration;
};

} // namespace orv::render
