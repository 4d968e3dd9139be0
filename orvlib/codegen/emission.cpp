#include "codegen/emission.h"

#include "codegen/namedchoices.h"

namespace orv {

namespace {

// In the order of the enumeration.
constexpr std::string_view kEmissionNames[] = {"inline", "functions"};

} // namespace

optional<Emission> findEmission(std::string_view name)
{
    return findNamedChoice<Emission>(kEmissionNames, name);
}

std::string listEmissionNames()
{
    return listChoiceNames(kEmissionNames);
}

} // namespace orv
