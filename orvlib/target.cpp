/*
 * Maps shader targets to the names users type and back. GLSL dialects are left to the glsl
 * functions, and the other languages come from one table. Finding and listing skip the languages
 * this build cannot write, so the list offers none of the table's names that the search would
 * refuse.
 */
#include "target.h"

namespace orv {

namespace {

struct NamedLanguage {
    Language language;
    std::string_view name;
    ShaderTarget target;
    /// Whether this build writes it: the compute shaders need glslang and
    /// SPIRV-Cross, which the WebAssembly build has not.
    bool built;
};

#ifdef ORV_COMPUTE_SHADERS
constexpr bool kComputeShadersBuilt = true;
#else
constexpr bool kComputeShadersBuilt = false;
#endif

// Those besides GLSL, whose names are its dialects'.
constexpr NamedLanguage kOtherLanguages[] = {
    {Language::Hlsl, "hlsl", ShaderTarget::hlsl(), true},
    {Language::Wgsl, "wgsl", ShaderTarget::wgsl(), true},
    {Language::Spirv, "spirv", ShaderTarget::spirv(), kComputeShadersBuilt},
    {Language::Msl, "msl", ShaderTarget::msl(), kComputeShadersBuilt},
};

} // namespace

std::string_view ShaderTarget::getName() const
{
    if (isGlsl())
        return glsl::getTraits(m_dialect).name;
    // Ignores the built flag, so a target made in code still has its name in a build that cannot
    // write it.
    for (const NamedLanguage& entry : kOtherLanguages)
        if (entry.language == m_language)
            return entry.name;
    return {};
}

optional<ShaderTarget> findShaderTarget(std::string_view name)
{
    // The dialects are tried first, so a name that they share with the table would mean the
    // dialect.
    if (const optional<glsl::Target> dialect = glsl::findTarget(name))
        return ShaderTarget(*dialect);
    for (const NamedLanguage& entry : kOtherLanguages)
        if (entry.built && entry.name == name)
            return entry.target;
    return nullopt;
}

std::string listShaderTargetNames()
{
    std::string names = glsl::listTargetNames();
    for (const NamedLanguage& entry : kOtherLanguages)
        if (entry.built)
            names += ", " + std::string(entry.name);
    return names;
}

} // namespace orv
