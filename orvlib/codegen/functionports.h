#pragma once

#include "codegen/graphfunction.h"

#include <string>
#include <vector>

namespace orv {

class InlineGenerator;
class InputLink;
class Module;
class ModuleType;
class OutputLink;

/// A port of the compiled type that a text back end's function takes (an
/// input) or gives (an output), in the order of the function's text.
struct FunctionPort {
    std::string name;
    bool isInput = true;
    /// 1 for a float, 2 to 4 for a vector.
    unsigned components = 1;
    /// The link of the type's graph the port feeds (an input) or is set from
    /// (an output); the other is null.
    const InputLink* input = nullptr;
    const OutputLink* output = nullptr;
};

/// The name of the position parameter of the height function: the
/// generator's first identifier.
constexpr const char* kHeightPositionPort = "pos_orv_id_0";

/// The position (named kHeightPositionPort) and the height ("height"), the
/// type's height ends; or, with `full`, every input of the type in order and
/// then every output, each named after its port. Precondition: the type has
/// both height ends.
std::vector<FunctionPort> listFunctionPorts(const ModuleType& type, bool full);

/// The modules that the output ports depend on, not looking past the input
/// ports, in the order of Module::getDependenciesSorted.
std::vector<const Module*> sortPortDependencies(const std::vector<FunctionPort>& ports);

/// The function named `name` over `ports`, its variables drawn from
/// `generator` first, so that the position's and the height's are numbered 0
/// and 1 as in the GLSL back end's text; with `full`, every input has a
/// variable of its own too.
GraphFunction makePortsFunction(std::string name, const std::vector<FunctionPort>& ports, bool full,
                                InlineGenerator& generator);

} // namespace orv
