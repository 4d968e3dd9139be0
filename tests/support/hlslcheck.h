#pragma once

#include "support/glslcheck.h"

#include <string>
#include <vector>

namespace orvtest {

/// Whether glslang's HLSL front end is there to check shaders with, and
/// spirv-val and SPIRV-Cross beside it.
bool haveHlslTools();

/// Compiles each HLSL shader, the text and a fragment entry point `main` that
/// calls `functionName(in float2, out float)` with its input, with
/// glslangValidator's HLSL front end (-D -S frag -e main) to SPIR-V, and
/// checks the SPIR-V with spirv-val: one verdict per shader, in order. A
/// shader's `call`, when not empty, stands for the call and main's return of
/// a float4 (`float2 position` and `float height` declared before it).
std::vector<ShaderVerdict> validateHlslShaders(const std::vector<ShaderUnderTest>& shaders);

/// The `call` of a ShaderUnderTest that calls the gradient function of
/// `functionName` and returns the height and the gradient.
std::string callGradientOf(const std::string& functionName);

/// The GLSL library that SPIRV-Cross makes of the SPIR-V of an HLSL shader
/// (its function called by the entry point above), with
/// `void hlslHeight(in vec2 pos, out float height)` for the renderer to call;
/// with `gradient`, the entry point calls the gradient function instead, and
/// hlslGradientX and hlslGradientY of the same form give its components.
/// Empty, with the tools' output in `log`, when a step fails.
std::string translateHlslToGlsl(const std::string& shaderText, const std::string& functionName, std::string& log,
                                bool gradient = false);

} // namespace orvtest
