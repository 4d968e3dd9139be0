#include "target.h"

namespace orv {

namespace {

constexpr std::string_view kHlslName = "hlsl";
constexpr std::string_view kWgslName = "wgsl";

} // namespace

std::string_view ShaderTarget::getName() const
{
    switch (m_language) {
    case Language::Glsl:
        return glsl::getTraits(m_dialect).name;
    case Language::Hlsl:
        return kHlslName;
    case Language::Wgsl:
        return kWgslName;
    }
    return kHlslName;
}

optional<ShaderTarget> findShaderTarget(std::string_view name)
{
    if (const optional<glsl::Target> dialect = glsl::findTarget(name))
        return ShaderTarget(*dialect);
    if (name == kHlslName)
        return ShaderTarget::hlsl();
    if (name == kWgslName)
        return ShaderTarget::wgsl();
    return nullopt;
}

std::string listShaderTargetNames()
{
    return glsl::listTargetNames() + ", " + std::string(kHlslName) + ", " + std::string(kWgslName);
}

} // namespace orv
