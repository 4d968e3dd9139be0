#pragma once

#include "diagnostics.h"
#include "optional.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The SPIR-V target: the GLSL 4.50 text of a height function, given a
/// compute entry point that evaluates it over a grid, compiled by glslang.
/// This folder knows the entry point and glslang, not how the function's text
/// is written: the library's entry point (orv.cpp) hands it the text.
namespace orv::spirv {

/// What a Vulkan program binds to run the shader, all of it fixed.
namespace interface {
/// One invocation per sample, in work groups of 8 x 8.
constexpr unsigned kLocalSizeX = 8;
constexpr unsigned kLocalSizeY = 8;
/// The storage buffer of the heights: a float per sample, row after row from
/// the lowest y, each row's columns from the lowest x.
constexpr unsigned kHeightSet = 0;
constexpr unsigned kHeightBinding = 0;
/// With the gradient, the storage buffer of the gradients beside it: a vec2
/// (d/dx, d/dy) per sample, in the heights' order (std430: 8 bytes apart).
constexpr unsigned kGradientSet = 0;
constexpr unsigned kGradientBinding = 1;
/// The push constants, std430: vec2 origin at 0, vec2 spacing at 8, uvec2
/// size (columns, rows) at 16; 24 bytes.
constexpr unsigned kOriginOffset = 0;
constexpr unsigned kSpacingOffset = 8;
constexpr unsigned kSizeOffset = 16;
constexpr unsigned kPushConstantSize = 24;
} // namespace interface

/// What the entry point writes per sample.
enum class Outputs {
    /// The height, into the heights' buffer.
    Heights,
    /// The height and its gradient, into the heights' and the gradients'
    /// buffers.
    HeightsAndGradients,
};

/// The global names the entry point adds to the function's text: none of
/// them may be one the text defines.
const std::vector<std::string_view>& listEntryPointNames(Outputs outputs = Outputs::Heights);

/// `functionText` (a GLSL 4.50 shader that defines `void NAME(in vec2, out
/// float)`, or with Outputs::HeightsAndGradients `void NAME(in vec2, out
/// float, out vec2)`) with the compute entry point that calls NAME after it:
/// sample (column, row) is at origin + spacing * vec2(column, row).
std::string composeComputeShader(std::string_view functionText, std::string_view functionName,
                                 Outputs outputs = Outputs::Heights);

/// The SPIR-V module (Vulkan 1.0, SPIR-V 1.0) of a compute shader's GLSL;
/// nothing, after glslang's message, when it does not compile.
optional<std::vector<std::uint32_t>> compileComputeShader(const std::string& glsl, DiagnosticSink& diagnostics);

/// The module's words as the bytes of a .spv file (little-endian).
std::string toBytes(const std::vector<std::uint32_t>& words);
/// The words of a .spv file's bytes; nothing when they are not a whole
/// number of words starting with SPIR-V's magic number in either order.
optional<std::vector<std::uint32_t>> fromBytes(std::string_view bytes);

/// The interface in words, for --describe: the bindings, the push constants'
/// layout and the local size, one per line.
std::string describeInterface(Outputs outputs = Outputs::Heights);

} // namespace orv::spirv
