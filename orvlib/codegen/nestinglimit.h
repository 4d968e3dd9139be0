#pragma once

#include <cstdint>
#include <string>

namespace orv {

/// How many levels of composite types, one inside another, a back end expands.
/// Every back end that expands types in place (inlining GLSL, the CPU
/// compiler, a GPU driver judged by the inlined form) recurses once per level,
/// so one limit keeps them all on the stack and gives one answer for a
/// document whichever back end meets it first.
constexpr std::uint64_t kMaxNestingDepth = 1000;

/// Whether expanding types nested `levels` deep goes past kMaxNestingDepth.
constexpr bool nestsTooDeep(std::uint64_t levels) { return levels > kMaxNestingDepth; }

/// Why such a graph is refused: the message's text after "Error: ".
std::string describeTooDeepNesting();

} // namespace orv
