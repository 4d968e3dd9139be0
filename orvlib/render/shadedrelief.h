#pragma once

#include "optional.h"
#include "render/heightfield.h"
#include "render/heightscale.h"

#include <cstdint>
#include <vector>

namespace orv::render {

/// How steeply the relief's hill shading draws the heights.
struct ReliefShading {
    /// The distance between neighbouring samples along x and y, in the units
    /// of the grid's extent.
    double spacingX = 1.0;
    double spacingY = 1.0;
    /// The factor of the heights against those distances (1: as they are);
    /// nothing for the default (see SlopeSum::completeDefault).
    optional<double> exaggeration;
    /// The gradient (heights per unit of the extent) that the shading draws
    /// as flat.
    double tiltX = 0.0;
    double tiltY = 0.0;
};

/// Gradients of a heightfield at inner samples (at most about a million, evenly
/// spread), in heights per unit of the extent: what the default shading is
/// made of, for one picture or a set of tiles.
struct SlopeSample {
    std::vector<float> gradientsX;
    std::vector<float> gradientsY;

    void add(const SlopeSample& other);
    /// `shading` with the default's tilt and exaggeration: the slopes drawn
    /// against the median gradient, their spread around it (root mean
    /// square) at 45 degrees, so that flat and steep documents, small and
    /// large extents, the bumps of a tilted plane too, all show their shape,
    /// and ground as flat as most of the field stays flat. A field with no
    /// spread keeps an exaggeration of 1.
    ReliefShading completeDefault(ReliefShading shading) const;
};

/// A picture of a heightfield for people: each pixel takes the colour of its
/// height on a ramp from low (dark green) to high (white) over the scale's
/// range, darkened by hill shading under a light from the upper left.
class ShadedRelief {
public:
    ShadedRelief(const Heightfield& heights, const HeightScale& scale, const ReliefShading& shading);

    /// The shading used: the given one, or completed by the default.
    const ReliefShading& getShading() const { return m_shading; }

    /// About the most gradients a sample holds, in all: one picture's, or
    /// shared out among the tiles of a set.
    static constexpr double kSlopeSamples = 1 << 20;

    /// The gradients of about `samples` inner samples of `heights`, evenly spread.
    static SlopeSample measureSlopes(const Heightfield& heights, const HeightScale& scale, const ReliefShading& shading,
                                     double samples = kSlopeSamples);

    /// Fills `rgb` with 3 bytes per pixel of row `rowFromTop`; rows may be
    /// filled from several threads at once.
    void getRow(std::uint32_t rowFromTop, std::uint8_t* rgb) const;

private:
    /// The height above the scale's low end, within its range.
    double getRelief(std::uint32_t column, std::uint32_t rowFromTop) const;

    const Heightfield& m_heights;
    HeightScale m_scale;
    ReliefShading m_shading;
};

} // namespace orv::render
