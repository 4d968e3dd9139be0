#pragma once

#include "model/signaltype.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace orv {

class InlineGenerator;
class InputLink;
class ModuleType;
class OutputLink;

/// A parameter of a generated function.
struct Parameter {
    SignalType type;
    std::string name;
};

/// A function that computes output links of a graph from input links: each
/// input parameter feeds its input link; each output parameter is set, at the
/// end, from the variable that receives its output link's value. That variable
/// is declared in the function's own scope, which its parameters share, so it
/// is never the parameter itself.
struct GraphFunction {
    struct Input {
        Parameter parameter;
        const InputLink* link;
        /// When not empty, a variable of the function's own that the body
        /// declares first and sets from the parameter, and through which the
        /// parameter feeds its link: a parameter named after a port could be
        /// hidden by a port of that name declared inside the body.
        std::string variable = {};
    };
    struct Output {
        Parameter parameter;
        std::string variable;
        const OutputLink* link;
    };

    std::string name;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    /// Whether each output parameter has derivative variables (declared by
    /// the caller), which the body sets when the generator carries
    /// derivatives: to zero for an output that does not depend on the
    /// position.
    bool outputDerivatives = false;

    /// The function named `name` that computes all outputs of the composite
    /// `type` from all of its inputs, in port order: the parameters of a call
    /// that stands for a module of the type. Its names are drawn from
    /// `generator`: the input parameters, then per output its parameter and
    /// its variable.
    static GraphFunction ofType(const ModuleType& type, std::string name, InlineGenerator& generator);
};

/// Writes the body of `function` through `generator`: the graph's modules,
/// then the assignment of each output parameter.
void genFunctionBody(InlineGenerator& generator, const GraphFunction& function, std::ostream& os);

} // namespace orv
