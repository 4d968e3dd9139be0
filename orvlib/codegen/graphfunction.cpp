/*
 * Describes a composite type as a function and writes the body of such a function. Each parameter
 * is tied to a link of the inner graph; the body turns these ties into bindings, lets the
 * generator write the modules between them, and then copies the results out. Both steps change the
 * generator's state, its identifier counter and its derivative marks, so their order shows in the
 * text.
 */
#include "codegen/graphfunction.h"

#include "codegen/graphwalk.h"
#include "codegen/inlinegenerator.h"
#include "codegen/statements.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"

#include <utility>

namespace orv {

GraphFunction GraphFunction::ofType(const ModuleType& type, std::string name, InlineGenerator& generator)
{
    const CompositeBoundary boundary(type);
    GraphFunction function{std::move(name), {}, {}};
    function.inputs.reserve(boundary.getInputs().size());
    // With two inputs and one output, the inputs take the first two identifiers, the output
    // parameter the third and its variable the fourth.
    for (const CompositeBoundary::Input& input : boundary.getInputs())
        function.inputs.push_back({{input.port.getSignalType(), generator.getUniqueId()}, input.inner});
    function.outputs.reserve(boundary.getOutputs().size());
    for (const CompositeBoundary::Output& output : boundary.getOutputs()) {
        Parameter parameter{output.port.getSignalType(), generator.getUniqueId()};
        function.outputs.push_back({std::move(parameter), generator.getUniqueId(), output.inner});
    }
    return function;
}

void genFunctionBody(InlineGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    InputBindings inputs;
    inputs.reserve(function.inputs.size());
    for (const GraphFunction::Input& input : function.inputs) {
        if (input.variable.empty()) {
            inputs.emplace_back(input.parameter.name, input.link);
            continue;
        }
        // The declaration must precede the copy: it records whether the variable carries
        // derivatives, and the copy reads that mark to decide whether to write them.
        generator.genCarrierDeclaration(input.parameter.type, input.variable,
                                        generator.carriesDerivatives(input.parameter.name), os);
        generator.genCarrierCopy(input.parameter.type, input.variable, input.parameter.name, os);
        inputs.emplace_back(input.variable, input.link);
    }
    OutputBindings outputs;
    outputs.reserve(function.outputs.size());
    for (const GraphFunction::Output& output : function.outputs)
        outputs.emplace_back(output.variable, output.link);
    // This also declares the output variables, as outputs of the modules that give them, so the
    // copies below must follow it.
    generator.genModules(inputs, outputs, os);
    for (const GraphFunction::Output& output : function.outputs) {
        // Marked here: a port of the body may have had the parameter's name.
        if (function.outputDerivatives && generator.getDerivativeCarriers())
            generator.getDerivativeCarriers()->set(output.parameter.name, true);
        generator.genCarrierCopy(output.parameter.type, output.parameter.name, output.variable, os);
    }
}

} // namespace orv
