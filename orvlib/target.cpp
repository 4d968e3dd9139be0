#include "target.h"

namespace orv {

namespace {

constexpr std::string_view kHlslName = "hlsl";

} // namespace

std::string_view ShaderTarget::getName() const
{
    return isGlsl() ? glsl::getTraits(m_dialect).name : kHlslName;
}

optional<ShaderTarget> findShaderTarget(std::string_view name)
{
    if (const optional<glsl::Target> dialect = glsl::findTarget(name))
        return ShaderTarget(*dialect);
    if (name == kHlslName)
        return ShaderTarget::hlsl();
    return nullopt;
}

std::string listShaderTargetNames()
{
    return glsl::listTargetNames() + ", " + std::string(kHlslName);
}

} // namespace orv
