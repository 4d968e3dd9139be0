#pragma once

#include <string>
#include <string_view>

namespace orv::hlsl {

/// Whether `name` is an HLSL identifier at all: ASCII letters, digits and "_",
/// not a digit first, at most 1024 characters.
bool isHlslIdentifier(std::string_view name);

/// Whether a name taken from a document can become an identifier of the HLSL
/// shader written with `prefix` without breaking it: an identifier that is no
/// HLSL keyword, reserved word or type name (float2, sampler, matrix, ...),
/// has no "__" and no "GL_" in front, is not "VULKAN" or "main", none of the functions that any built-in's body
/// calls (lerp, sin, snoise, ...), none of the noise library's names with
/// `prefix` in front, and outside the ranges of identifiers the generator draws
/// and of the type functions' names.
bool isUsableHlslName(std::string_view name, std::string_view prefix);

/// Whether `prefix` can stand in front of the shader's global names and keep
/// them usable HLSL identifiers: not empty, ASCII letters, digits and "_", not
/// a digit first, and no "__" or keyword in any name it makes.
bool isUsableNamePrefix(std::string_view prefix);

/// isUsableHlslName for a shader with the gradient function: nor one of the
/// functions that the derivative rules call (isnan, ...) or of the names of
/// the library's gradient parts with `prefix` in front.
bool isUsableHlslGradientName(std::string_view name, std::string_view prefix);

/// isUsableNamePrefix for a shader with the gradient function: the names of
/// the library's gradient parts that it makes are usable too.
bool isUsableGradientNamePrefix(std::string_view prefix);

/// Why a prefix is refused, after "Error: The prefix ".
std::string describeUnusablePrefix(std::string_view prefix);

/// What the names of the functions generated for module types start with
/// (after the prefix), followed by a number: the GLSL back end's names.
constexpr std::string_view kTypeFunctionPrefix = "orv_id_fn";

} // namespace orv::hlsl
