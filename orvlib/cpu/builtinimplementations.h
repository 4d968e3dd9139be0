#pragma once

#include "cpu/operation.h"
#include "model/builtintype.h"

#include <array>
#include <vector>

namespace orv::cpu {

class ProgramBuilder;

/// A value of a signal in a program: one operand per component.
using Value = std::vector<Operand>;

/// How a program computes one built-in module type. Its ports are those of
/// the built-in's catalogue row, in that order, so that a module's links line
/// up with them by index.
struct BuiltinImplementation {
    using Build = void (*)(ProgramBuilder& builder, const std::vector<Value>& inputs, std::vector<Value>& outputs);

    BuiltinType identity;
    /// Given one value per input, sets one value per output.
    Build build;
};

/// One row per built-in, row i for the built-in of index i.
const std::array<BuiltinImplementation, kBuiltinTypeCount>& getBuiltinImplementations();
const BuiltinImplementation& getBuiltinImplementation(BuiltinType type);

} // namespace orv::cpu
