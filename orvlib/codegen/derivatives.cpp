/*
 * Builds derivative and gradient names from fixed affixes, and keeps the latest mark per variable
 * name.
 */
#include "codegen/derivatives.h"

namespace orv {

std::string getDerivativeName(std::string_view variable, Axis axis)
{
    return std::string(axis == Axis::X ? "orv_id_dx_" : "orv_id_dy_").append(variable);
}

std::string getGradientFunctionName(std::string_view name)
{
    return std::string(name).append("_gradient");
}

void DerivativeCarriers::set(const std::string& variable, bool carries)
{
    m_carries[variable] = carries;
}

bool DerivativeCarriers::carries(const std::string& variable) const
{
    // A name never marked counts as carrying none, and asking adds no entry.
    const auto found = m_carries.find(variable);
    return found != m_carries.end() && found->second;
}

} // namespace orv
