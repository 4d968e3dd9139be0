#pragma once

// Relative to this file, so that the installed header finds it too.
#include "../api.h"
#include "../optional.h"

#include <string>
#include <string_view>

namespace orv::glsl {

/// The GLSL dialects a shader can be written for.
enum class Target {
    /// No #version line; what desktop GLSL 3.30 and later accept.
    Glsl,
    Glsl330,
    /// Also for Vulkan front ends.
    Glsl450,
    /// GLSL ES 3.00, for WebGL 2 and OpenGL ES 3: no implicit conversions.
    Es300,
};

struct TargetTraits {
    std::string_view name;
    /// What the shader starts with: its #version line, and the default
    /// precision where the dialect has none.
    std::string_view preamble;
    /// The part of the preamble that is the #version line; empty for none.
    std::string_view versionLine;
    /// Whether every float must be spelt as one ("1.0", not "1"), since the
    /// dialect converts no integer to float.
    bool needsFloatSpelling;
};

ORV_API const TargetTraits& getTraits(Target target);

/// The target's preamble, or, without `versionLine`, what it has besides its
/// #version line (for frameworks that write their own): es300 keeps its
/// default precision.
ORV_API std::string_view getPreamble(Target target, bool versionLine = true);

/// The target of that name ("glsl", "glsl330", "glsl450", "es300").
ORV_API optional<Target> findTarget(std::string_view name);

/// Every target's name, in order, separated by ", ".
ORV_API std::string listTargetNames();

/// Where the shader's noise library goes.
enum class LibraryPlacement {
    /// In front of the function, as every shader has always had it.
    Include,
    /// Left out: the program that takes several shaders has it once.
    Omit,
    /// The library alone (with the target's preamble), no function.
    Only,
};

/// The placement of that name ("include", "omit", "only").
ORV_API optional<LibraryPlacement> findLibraryPlacement(std::string_view name);

/// Every placement's name, in order, separated by ", ".
ORV_API std::string listLibraryPlacementNames();

} // namespace orv::glsl
