#pragma once

#include <string>
#include <string_view>

namespace orv::wgsl {

/// Whether `name` is a WGSL identifier at all: ASCII letters, digits and "_",
/// not a digit first, at most 1024 characters.
bool isWgslIdentifier(std::string_view name);

/// Whether a name taken from a document can become an identifier of the WGSL
/// shader written with `prefix` without breaking it: an identifier that is no
/// WGSL keyword, reserved word or predeclared type (fn, let, f32, vec2,
/// ptr, function, ...), not "_", no "__" in front, not "main", none of the
/// built-ins that any body or the library calls (mix, sin, select, ...), none
/// of the noise library's names with `prefix` in front, and outside the ranges
/// of identifiers the generator draws and of the type functions' names.
bool isUsableWgslName(std::string_view name, std::string_view prefix);

/// Whether `prefix` can stand in front of the shader's global names and keep
/// them usable WGSL identifiers: not empty, ASCII letters, digits and "_", not
/// a digit first, and no "__" in front or keyword in any name it makes.
bool isUsableNamePrefix(std::string_view prefix);

/// isUsableWgslName for a shader with the gradient function: nor one of the
/// functions that the derivative rules call or of the names of the library's
/// gradient parts with `prefix` in front.
bool isUsableWgslGradientName(std::string_view name, std::string_view prefix);

/// Why a prefix is refused, after "Error: The prefix ".
std::string describeUnusablePrefix(std::string_view prefix);

/// What the names of the functions generated for module types start with
/// (after the prefix), followed by a number: the GLSL back end's names.
constexpr std::string_view kTypeFunctionPrefix = "orv_id_fn";

} // namespace orv::wgsl
