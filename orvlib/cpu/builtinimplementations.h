#pragma once

#include "cpu/operation.h"

#include <string>
#include <vector>

namespace orv::cpu {

class ProgramBuilder;

/// A value of a signal in a program: one operand per component.
using Value = std::vector<Operand>;

/// How a program computes one built-in module type. Its ports are those of
/// the catalogue, in catalogue order, so that a module's links line up with
/// them by index.
struct BuiltinImplementation {
    struct Port {
        const char* name;
        unsigned dimension;
    };
    using Build = void (*)(ProgramBuilder& builder, const std::vector<Value>& inputs, std::vector<Value>& outputs);

    const char* typeName;
    std::vector<Port> inputs;
    std::vector<Port> outputs;
    /// Given one value per input, sets one value per output.
    Build build;
};

/// One entry per built-in type, each type once.
const std::vector<BuiltinImplementation>& getBuiltinImplementations();

/// The entry of the built-in type of that name, or null.
const BuiltinImplementation* findBuiltinImplementation(const std::string& typeName);

} // namespace orv::cpu
