#pragma once

#include <string>

namespace orv::glsl {

/// Whether a name taken from a document can become a GLSL identifier of the
/// generated shader without breaking it: an ASCII identifier of at most 1024
/// characters that is no GLSL keyword or reserved word, not reserved by the
/// "gl_" or the preprocessor's "GL_" prefix, a "__" or the macro "VULKAN", not
/// "main", none of the functions and types the
/// generated text calls or declares, and outside the ranges of identifiers the
/// generator draws.
bool isUsableGlslName(const std::string& name);

} // namespace orv::glsl
