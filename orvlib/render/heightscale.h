#pragma once

#include "render/heightfield.h"

#include <cstdint>

namespace orv::render {

/// Heights that a scale maps onto its whole range: `low` to 0, `high` to 1.
struct HeightRange {
    double low = 0.0;
    double high = 1.0;
};

/// Maps heights onto 0..1: by default so that the finite minimum becomes 0
/// and the finite maximum 1, or a fixed range, outside which heights are
/// clamped. Values outside the finite range have fixed places: NaN and
/// -infinity 0, +infinity 1; a constant field (or a range that is no range)
/// maps to 0 everywhere.
class HeightScale {
public:
    explicit HeightScale(const HeightStatistics& statistics);
    explicit HeightScale(const HeightRange& range);

    /// The heights that map to 0 and to 1.
    double getLow() const { return m_min; }
    double getHigh() const { return m_min + m_range; }
    double getRange() const { return m_range; }
    bool isFixed() const { return m_fixed; }

    double getUnit(float height) const;
    /// getUnit scaled to 0..255 and rounded to the nearest.
    std::uint8_t getByte(float height) const;
    /// getUnit scaled to 0..65535 and rounded to the nearest.
    std::uint16_t getWord(float height) const;

    /// The finite heights of `heights` below getLow() or above getHigh(),
    /// which the scale clamps, counted on `threads` threads (0: one per CPU
    /// that the process may run on). None for the scale of the field's own
    /// statistics.
    std::uint64_t countClamped(const Heightfield& heights, unsigned threads = 0) const;

private:
    double m_min;
    double m_range;
    bool m_fixed = false;
};

} // namespace orv::render
