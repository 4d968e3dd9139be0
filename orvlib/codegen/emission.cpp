#include "codegen/emission.h"

#include <iterator>

namespace orv {

namespace {

// In the order of the enumeration.
constexpr std::string_view kEmissionNames[] = {"inline", "functions"};

} // namespace

optional<Emission> findEmission(std::string_view name)
{
    for (std::size_t index = 0; index < std::size(kEmissionNames); ++index) {
        if (kEmissionNames[index] == name)
            return static_cast<Emission>(index);
    }
    return nullopt;
}

std::string listEmissionNames()
{
    std::string names;
    for (const std::string_view name : kEmissionNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

} // namespace orv
