#pragma once

#include "api.h"
#include "glsl/target.h"
#include "optional.h"

#include <string>
#include <string_view>

namespace orv {

/// The shading languages a terrain compiles to, each written by its own back
/// end (orvlib/glsl, orvlib/hlsl, orvlib/wgsl), or made from another's
/// (orvlib/spirv from GLSL 4.50, orvlib/msl from SPIR-V).
enum class Language {
    Glsl,
    /// HLSL for Shader Model 5 and later (Direct3D, Unity, Unreal).
    Hlsl,
    /// WGSL for WebGPU.
    Wgsl,
    /// A SPIR-V binary: a Vulkan compute shader that bakes a grid of heights.
    Spirv,
    /// Metal Shading Language: the same compute shader as a Metal kernel.
    Msl,
};

/// What a shader is written for: a language and, for GLSL, its dialect.
/// Made from a glsl::Target, as CompileOptions::target always took one.
class ORV_API ShaderTarget {
public:
    constexpr ShaderTarget(glsl::Target dialect = glsl::Target::Glsl) : m_language(Language::Glsl), m_dialect(dialect)
    {
    }
    static constexpr ShaderTarget hlsl() { return ShaderTarget(Language::Hlsl); }
    static constexpr ShaderTarget wgsl() { return ShaderTarget(Language::Wgsl); }
    static constexpr ShaderTarget spirv() { return ShaderTarget(Language::Spirv); }
    static constexpr ShaderTarget msl() { return ShaderTarget(Language::Msl); }

    constexpr Language getLanguage() const { return m_language; }
    constexpr bool isGlsl() const { return m_language == Language::Glsl; }
    /// Whether the shader is a compute shader built from GLSL 4.50's
    /// function (SPIR-V, Metal) rather than a function's text.
    constexpr bool isComputeShader() const { return m_language == Language::Spirv || m_language == Language::Msl; }
    /// Whether the shader is binary (SPIR-V's words), not text.
    constexpr bool isBinary() const { return m_language == Language::Spirv; }
    /// The GLSL dialect; glsl::Target::Glsl for another language.
    constexpr glsl::Target getGlslDialect() const { return m_dialect; }
    /// The name --target takes: the dialect's for GLSL ("glsl", "es300"),
    /// "hlsl", "wgsl", "spirv", "msl".
    std::string_view getName() const;

    constexpr bool operator==(const ShaderTarget& other) const
    {
        return m_language == other.m_language && m_dialect == other.m_dialect;
    }
    constexpr bool operator!=(const ShaderTarget& other) const { return !(*this == other); }

private:
    constexpr explicit ShaderTarget(Language language) : m_language(language), m_dialect(glsl::Target::Glsl) {}

    Language m_language;
    glsl::Target m_dialect;
};

/// The target of that name: a GLSL dialect (glsl::findTarget), "hlsl",
/// "wgsl", "spirv" or "msl".
ORV_API optional<ShaderTarget> findShaderTarget(std::string_view name);

/// Every target's name, the GLSL dialects first, separated by ", ".
ORV_API std::string listShaderTargetNames();

} // namespace orv
