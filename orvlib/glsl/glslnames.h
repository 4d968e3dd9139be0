#pragma once

#include <string>
#include <string_view>

namespace orv::glsl {

/// Whether a name taken from a document can become a GLSL identifier of the
/// generated shader without breaking it: an ASCII identifier of at most 1024
/// characters that is no GLSL keyword or reserved word, not reserved by the
/// "gl_" or the preprocessor's "GL_" prefix, a "__" or the macro "VULKAN", not
/// "main", none of the functions and types the
/// generated text calls or declares, and outside the ranges of identifiers the
/// generator draws.
bool isUsableGlslName(const std::string& name);

/// What the names of the functions generated for module types start with,
/// followed by a number. Inside the range of the generator's own identifiers,
/// which isUsableGlslName refuses, and apart from the identifiers drawn there,
/// which continue with a digit: no document name can hide or redefine them.
constexpr std::string_view kTypeFunctionPrefix = "orv_id_fn";

} // namespace orv::glsl
