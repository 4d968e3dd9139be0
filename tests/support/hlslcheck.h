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
/// checks the SPIR-V with spirv-val: one verdict per shader, in order.
std::vector<ShaderVerdict> validateHlslShaders(const std::vector<ShaderUnderTest>& shaders);

/// The GLSL library that SPIRV-Cross makes of the SPIR-V of an HLSL shader
/// (its function called by the entry point above), with
/// `void hlslHeight(in vec2 pos, out float height)` for the renderer to call;
/// empty, with the tools' output in `log`, when a step fails.
std::string translateHlslToGlsl(const std::string& shaderText, const std::string& functionName, std::string& log);

} // namespace orvtest
