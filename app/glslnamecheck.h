#pragma once

#include "optional.h"

#include <string>

namespace orv {

class ModuleType;

/// A port whose name would break the generated shader, with its type.
struct UnusablePortName {
    std::string portName;
    std::string typeName;
};

/// The first port name that cannot become a GLSL variable name: the ports of
/// `type`, then, depth first, of every user type used by a module of a type
/// already checked (each type once; inputs, then outputs). An output named like
/// an input of its type is unusable too: both are declared in one block where a
/// module of the type is inlined. Built-in types are not checked.
optional<UnusablePortName> findUnusablePortName(const ModuleType& type);

} // namespace orv
