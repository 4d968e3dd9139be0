#pragma once

#include "optional.h"

#include <string>

namespace orv {

class InputLink;
class ModuleType;
class OutputLink;

/// The two links a type's height function is computed between, by every back
/// end: the first input of its inputs module, fed by the position, and the
/// first output of its outputs module, which gives the height. Null where the
/// type lacks one.
struct HeightEnds {
    const InputLink* position = nullptr;
    const OutputLink* height = nullptr;
};

HeightEnds getHeightEnds(const ModuleType& type);

/// The components of the position and of the height.
constexpr unsigned kPositionComponents = 2;
constexpr unsigned kHeightComponents = 1;

/// Why a pair of links cannot be a height function's ends.
enum class HeightEndsProblem {
    NoPosition,
    NoHeight,
    /// The position has other than kPositionComponents components.
    PositionComponents,
    /// The height has other than kHeightComponents components.
    HeightComponents,
};

/// The first problem of `ends`, in the order of the enumeration (both ends
/// are looked for before either's components), or nothing.
optional<HeightEndsProblem> findHeightEndsProblem(const HeightEnds& ends);

/// The message ("Error: ...", with its line end) of `problem`, which
/// findHeightEndsProblem found for the ends of `type`, told about the type and
/// its ports.
std::string describeHeightEndsProblem(const ModuleType& type, HeightEndsProblem problem);

} // namespace orv
