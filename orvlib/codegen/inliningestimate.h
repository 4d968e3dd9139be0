#pragma once

#include "codegen/emission.h"

#include <cstdint>
#include <vector>

namespace orv {

class InputLink;
class Module;
class OutputLink;

/// What emitting a graph will cost, known before any text is written: a small
/// document can ask for an enormous inlined text (a type that uses another
/// type twice, which uses another twice, ... inlines 2^levels copies), and
/// deep nesting of inlined types recurses as deep while emitting.
struct InliningEstimate {
    /// An upper estimate of the emitted text in bytes, saturating at kUnbounded.
    std::uint64_t textSize = 0;
    /// Levels of composite types inlined one inside another (0: none, as with
    /// Emission::Functions, which never inlines a type), for nestsTooDeep
    /// (codegen/nestinglimit).
    std::uint64_t nestingDepth = 0;
    /// With Emission::Inline, the modules the graph expands to with every
    /// composite type written out in place, each composite module counted
    /// with those of its type's graph, saturating at kUnbounded: what a back
    /// end that expands every type (the CPU's, or a GPU driver that inlines
    /// the type functions) makes of it. 0 with Emission::Functions.
    std::uint64_t expandedModules = 0;

    static constexpr std::uint64_t kUnbounded = std::uint64_t(1) << 62;

    /// The estimate for what genModules writes for the modules that `output`
    /// depends on, not looking past `input`, with every composite type written
    /// as `emission` says; with Emission::Functions, the type functions
    /// written before the graph are counted too. Linear in the size of the
    /// graph and of every type's graph it uses; a cycle of types is unbounded.
    static InliningEstimate of(const InputLink& input, const OutputLink& output,
                               Emission emission = Emission::Inline);
    /// The same, from `modules`: what Module::getDependenciesSorted gives for
    /// that output and input, for a caller that needs the order itself too.
    static InliningEstimate of(const std::vector<const Module*>& modules, Emission emission = Emission::Inline);
};

} // namespace orv
