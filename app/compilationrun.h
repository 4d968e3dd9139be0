#pragma once

#include <string>

namespace orv {

/// Reads the document text, compiles its main module type to GLSL and prints
/// the shader; reports every failure on standard error. Returns the exit status.
int compileDocument(const std::string& path, std::string content);

} // namespace orv
