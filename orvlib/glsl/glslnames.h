#pragma once

#include "glsl/noiselibrary.h"

#include <string>
#include <string_view>

namespace orv::glsl {

/// Whether `name` is a GLSL identifier at all, as every compiler takes one:
/// ASCII letters, digits and "_", not a digit first, at most 1024 characters.
/// Whether a shader can declare it without breaking is isUsableGlslName's
/// question.
bool isGlslIdentifier(std::string_view name);

/// Whether a name taken from a document can become a GLSL identifier of the
/// generated shader without breaking it: an ASCII identifier of at most 1024
/// characters that is no GLSL keyword or reserved word, not reserved by the
/// "gl_" or the preprocessor's "GL_" prefix, a "__" or the macro "VULKAN", not
/// "main", none of the functions and types the
/// generated text calls or declares, and outside the ranges of identifiers the
/// generator draws.
bool isUsableGlslName(const std::string& name);

/// Whether `prefix` can stand in front of the global names a shader defines
/// (the noise library's functions and the type functions) and keep them GLSL
/// names: not empty, ASCII letters, digits and "_", not a digit first, not
/// starting with "gl_" or "GL_", and no "__" in any name it makes.
bool isUsableNamePrefix(std::string_view prefix);

/// isUsableGlslName, and none of the global names of a shader written with
/// `prefix`: the noise library's functions with it in front, and the range of
/// its type functions' names (`prefix` and kTypeFunctionPrefix). With an empty
/// prefix, the same as isUsableGlslName.
bool isUsableGlslName(const std::string& name, std::string_view prefix);

/// isUsableGlslName(name, prefix), and none of the names that `parts` add to
/// the noise library, with `prefix` in front: the check for a shader that
/// calls those parts.
bool isUsableGlslName(const std::string& name, std::string_view prefix, LibraryParts parts);

/// What the names of the functions generated for module types start with,
/// followed by a number. Inside the range of the generator's own identifiers,
/// which isUsableGlslName refuses, and apart from the identifiers drawn there,
/// which continue with a digit: no document name can hide or redefine them.
constexpr std::string_view kTypeFunctionPrefix = "orv_id_fn";

} // namespace orv::glsl
