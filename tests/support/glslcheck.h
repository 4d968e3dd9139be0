#pragma once

#include <string>

namespace orvtest {

/// Compiles `shaderText` as a GLSL 3.30 core fragment shader with
/// glslangValidator. The shader is "#version 330 core", the text, and a `main`
/// that calls `functionName(in vec2, out float)` with the fragment position and
/// writes the height to the colour output. Returns whether the validator
/// accepted it; `log`, when given, receives the validator's output (or the
/// reason it could not be run).
bool compilesAsFragmentShader(const std::string& shaderText, const std::string& functionName,
                              std::string* log = nullptr);

} // namespace orvtest
