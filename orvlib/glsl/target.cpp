#include "glsl/target.h"

#include <iterator>

namespace orv::glsl {

namespace {

// In the order of the enumeration.
constexpr TargetTraits kTargets[] = {
    {"glsl", "", false},
    {"glsl330", "#version 330 core\n", false},
    {"glsl450", "#version 450\n", false},
    {"es300", "#version 300 es\nprecision highp float;\n", true},
};

} // namespace

const TargetTraits& getTraits(Target target)
{
    return kTargets[static_cast<int>(target)];
}

optional<Target> findTarget(std::string_view name)
{
    for (std::size_t index = 0; index < std::size(kTargets); ++index) {
        if (kTargets[index].name == name)
            return static_cast<Target>(index);
    }
    return nullopt;
}

std::string listTargetNames()
{
    std::string names;
    for (const TargetTraits& target : kTargets)
        names += (names.empty() ? "" : ", ") + std::string(target.name);
    return names;
}

} // namespace orv::glsl
