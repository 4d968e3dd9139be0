#pragma once

#include "render/heightfield.h"

#include <cstdint>

namespace orv::render {

/// Maps heights onto 0..1 so that the finite minimum becomes 0 and the finite
/// maximum 1, or a range given instead: heights below it 0, above it 1.
/// Values outside the finite range have fixed places: NaN and -infinity 0,
/// +infinity 1; a constant field maps to 0 everywhere.
class HeightScale {
public:
    explicit HeightScale(const HeightStatistics& statistics);
    HeightScale(double low, double high);

    double getLow() const { return m_min; }
    double getRange() const { return m_range; }

    double getUnit(float height) const;
    /// getUnit scaled to 0..255 and rounded to the nearest.
    std::uint8_t getByte(float height) const;
    /// getUnit scaled to 0..65535 and rounded to the nearest.
    std::uint16_t getWord(float height) const;

private:
    double m_min;
    double m_range;
};

} // namespace orv::render
