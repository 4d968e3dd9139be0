#pragma once

#include "cpu/derivativebuilder.h"
#include "model/builtintype.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv::cpu {

/// How a program computes one built-in module type with the derivatives of
/// its outputs with respect to the position: the values by the operations of
/// its BuiltinImplementation (the same bits), the derivatives by the
/// built-in's rule. Ports as in BuiltinImplementation.
struct BuiltinDerivative {
    using Build = void (*)(DerivativeBuilder& builder, const std::vector<DualValue>& inputs,
                           std::vector<DualValue>& outputs);

    BuiltinType identity;
    Build build;
    /// The inputs (bit k for input k) whose derivatives the rule leaves out,
    /// holding them constant: a noise's seed and a fractal's loop arguments,
    /// the shaping functions' parameters. Where one varies with the position,
    /// the gradient is that of the function with the input fixed at its value.
    std::uint16_t heldInputs = 0;
};

/// One row per built-in, row i for the built-in of index i.
const std::array<BuiltinDerivative, kBuiltinTypeCount>& getBuiltinDerivatives();
const BuiltinDerivative& getBuiltinDerivative(BuiltinType type);

} // namespace orv::cpu
