#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// A GLSL version and the rules under which glslangValidator checks a shader.
struct GlslTarget {
    std::string versionLine; // the shader's first line, e.g. "#version 330 core"
    bool vulkan = false;     // compiled to SPIR-V under Vulkan rules, which define VULKAN
};

/// The version line the shader text starts with itself (orv's targets other
/// than the default), under OpenGL rules.
const GlslTarget& ownVersion();
/// OpenGL 3.3 core profile.
const GlslTarget& glsl330Core();
/// GLSL 4.50 for Vulkan.
const GlslTarget& glsl450Vulkan();

/// A generated shader and the name of its `void NAME(in vec2, out float)`.
struct ShaderUnderTest {
    std::string text;
    std::string functionName;
    /// When not empty, the statements of `main` that call the function and
    /// set `float orv_id_height` (declared before them), for a function of
    /// other parameters.
    std::string call = {};
};

/// What the validator said of one shader; `log` holds its output (or the
/// reason it could not be run) when it refused the shader.
struct ShaderVerdict {
    bool accepted = false;
    std::string log;
};

/// Compiles `shaderText` as a fragment shader of `target` with
/// glslangValidator. The shader is the target's version line, the text, and a
/// `main` that calls `functionName(in vec2, out float)` with the fragment
/// position and writes the height to the colour output. Returns whether the
/// validator accepted it; `log`, when given, receives the validator's output
/// (or the reason it could not be run).
bool compilesAsFragmentShader(const std::string& shaderText, const std::string& functionName,
                              std::string* log = nullptr, const GlslTarget& target = glsl330Core());

/// compilesAsFragmentShader for many shaders, in few process calls: one
/// verdict per shader, in order.
std::vector<ShaderVerdict> validateFragmentShaders(const std::vector<ShaderUnderTest>& shaders,
                                                   const GlslTarget& target);

/// Compiles whole fragment shaders (ProgramBuilder's, each with its version
/// line and its main) with glslangValidator, under Vulkan rules or OpenGL's:
/// one verdict per program, in order.
std::vector<ShaderVerdict> validateFragmentPrograms(const std::vector<std::string>& programs, bool vulkan = false);

} // namespace orvtest
