#pragma once

#include "diagnostics.h"
#include "optional.h"

#include <cstdint>
#include <string>
#include <vector>

/// Metal Shading Language through SPIRV-Cross (the C API of Debian's
/// libspirv-cross-c-shared), from the SPIR-V module of the compute shader:
/// what Vulkan-on-Metal layers do with it. The kernel keeps the module's
/// interface; SPIRV-Cross names it main0 and renames whatever Metal reserves.
namespace orv::msl {

/// The kernel's buffer indices, fixed rather than left to SPIRV-Cross's order:
/// the grid (the SPIR-V push constants), the heights (set 0, binding 0) and,
/// in a kernel with the gradient, the gradients (set 0, binding 1).
constexpr unsigned kGridBufferIndex = 0;
constexpr unsigned kHeightBufferIndex = 1;
constexpr unsigned kGradientBufferIndex = 2;

/// The languages SPIRV-Cross writes the module in.
enum class Language {
    /// Metal 2.0, a kernel function.
    Msl,
    /// GLSL 4.50 for Vulkan: the way back, to check that nothing was lost.
    Glsl450,
};

/// The module's text in `language`; nothing, after SPIRV-Cross's message,
/// when it cannot be translated.
optional<std::string> translate(const std::vector<std::uint32_t>& words, Language language,
                                DiagnosticSink& diagnostics);

} // namespace orv::msl
