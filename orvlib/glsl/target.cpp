/*
 * Holds one table row of text per GLSL dialect and answers questions about it by enumeration value
 * or by name. A caller typically turns a name into a Target with findTarget, then asks getPreamble
 * for the text a shader opens with. Table position and enumeration value are cast into each other
 * in both directions, and everything is constant, so no call depends on an earlier one.
 */
#include "glsl/target.h"

#include "codegen/namedchoices.h"

#include <iterator>

namespace orv::glsl {

namespace {

// In the order of the enumeration.
constexpr TargetTraits kTargets[] = {
    {"glsl", "", "", false},
    {"glsl330", "#version 330 core\n", "#version 330 core\n", false},
    {"glsl450", "#version 450\n", "#version 450\n", false},
    {"es300", "#version 300 es\nprecision highp float;\n", "#version 300 es\n", true},
};

// Holds for "glsl" too, where both texts are empty. A version line longer than its preamble
// compares unequal, since substr stops at the end.
constexpr bool startsWithVersionLine(const TargetTraits& traits)
{
    return traits.preamble.substr(0, traits.versionLine.size()) == traits.versionLine;
}

static_assert(startsWithVersionLine(kTargets[0]) && startsWithVersionLine(kTargets[1]) &&
                  startsWithVersionLine(kTargets[2]) && startsWithVersionLine(kTargets[3]),
              "getPreamble cuts the version line off the front");

// In the order of the enumeration.
constexpr std::string_view kLibraryPlacementNames[] = {"include", "omit", "only"};

} // namespace

const TargetTraits& getTraits(Target target)
{
    return kTargets[static_cast<int>(target)];
}

std::string_view getPreamble(Target target, bool versionLine)
{
    const TargetTraits& traits = getTraits(target);
    // Without the version line, es300 yields "precision highp float;\n" and glsl330 an empty view.
    return versionLine ? traits.preamble : traits.preamble.substr(traits.versionLine.size());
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

optional<LibraryPlacement> findLibraryPlacement(std::string_view name)
{
    return findNamedChoice<LibraryPlacement>(kLibraryPlacementNames, name);
}

std::string listLibraryPlacementNames()
{
    return listChoiceNames(kLibraryPlacementNames);
}

} // namespace orv::glsl
