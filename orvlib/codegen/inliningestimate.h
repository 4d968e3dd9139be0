#pragma once

#include <cstdint>

namespace orv {

class InputLink;
class OutputLink;

/// What emitting a graph will cost, known before any text is written: a small
/// document can ask for an enormous text (a type that uses another type twice,
/// which uses another twice, ... inlines 2^levels copies), and deep nesting of
/// types recurses as deep while emitting.
struct InliningEstimate {
    /// An upper estimate of the emitted text in bytes, saturating at kUnbounded.
    std::uint64_t textSize = 0;
    /// Levels of composite types inlined one inside another (0: none).
    std::uint64_t nestingDepth = 0;

    static constexpr std::uint64_t kUnbounded = std::uint64_t(1) << 62;

    /// The estimate for what genModules writes for the modules that `output`
    /// depends on, not looking past `input`. Linear in the size of the graph
    /// and of every type's graph it uses; a cycle of types is unbounded.
    static InliningEstimate of(const InputLink& input, const OutputLink& output);
};

} // namespace orv
