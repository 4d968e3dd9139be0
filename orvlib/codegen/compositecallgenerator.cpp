/*
 * Writes a composite module as a call of its type's function, with port names serving as the
 * argument variables. Defaults are written through UnlinkedValueDefaultsGenerator; the body then
 * declares a variable per output port and calls the function. When the generator has derivative
 * carriers, the marks on the input ports choose between the plain function and its gradient twin.
 * The block that declares the inputs must therefore have marked them before generateBody runs.
 */
#include "codegen/compositecallgenerator.h"

#include "codegen/derivatives.h"
#include "codegen/functioncall.h"
#include "codegen/inlinegenerator.h"
#include "codegen/statements.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"

#include <sstream>
#include <utility>
#include <vector>

namespace orv {

CompositeCallGenerator::CompositeCallGenerator(const Module& module, std::string functionName)
    : m_module(module), m_functionName(std::move(functionName))
{
}

void CompositeCallGenerator::generateDefaults(InlineGenerator& generator, std::ostream& os)
{
    UnlinkedValueDefaultsGenerator(m_module).generateDefaults(generator, os);
}

void CompositeCallGenerator::generateBody(InlineGenerator& generator, std::ostream& os)
{
    // The block declares a variable per input port, named after it; the
    // block's end reads a variable per output port, named after it.
    const ModuleType& type = m_module.getType();
    // A null pointer means that this generation tracks no derivatives, and the plain call below is
    // written without touching any marks.
    if (DerivativeCarriers* carriers = generator.getDerivativeCarriers()) {
        // One carrying input is enough to need the gradient function. Otherwise the outputs are
        // marked explicitly, because an earlier block may have left a mark under the same port
        // name.
        bool carries = false;
        for (const auto& input : type.getInputs())
            carries = carries || carriers->carries(input->getName());
        if (carries) {
            genGradientCall(generator, os);
            return;
        }
        // Nothing that depends on the position: the plain function, whose
        // outputs carry no derivatives.
        for (const auto& output : type.getOutputs())
            carriers->set(output->getName(), false);
    }
    std::vector<Variable> inputs;
    inputs.reserve(type.getInputs().size());
    for (const auto& input : type.getInputs())
        inputs.emplace_back(input->getName(), Variable::Borrowed{});
    std::vector<Variable> outputs;
    outputs.reserve(type.getOutputs().size());
    // The outputs are declared ahead of the call, which needs existing variables to write into.
    for (const auto& output : type.getOutputs()) {
        genVariableDeclaration(generator, output->getSignalType(), output->getName(), os);
        outputs.emplace_back(output->getName(), Variable::Borrowed{});
    }
    generator.genFunctionCall(FunctionCall(m_functionName, std::move(inputs), std::move(outputs)), os);
}

// The type's gradient function takes and gives each port's value followed by
// its derivatives along x and y; an input that carries none passes zeros.
void CompositeCallGenerator::genGradientCall(InlineGenerator& generator, std::ostream& os)
{
    const ModuleType& type = m_module.getType();
    std::vector<Variable> inputs;
    // Three arguments per port: two inputs and one output make six input arguments and three
    // output arguments.
    inputs.reserve(3 * type.getInputs().size());
    for (const auto& input : type.getInputs()) {
        inputs.emplace_back(input->getName(), Variable::Borrowed{});
        const bool carries = generator.carriesDerivatives(input->getName());
        for (const Axis axis : {Axis::X, Axis::Y}) {
            // The choice is made per input. With `a` carrying and `b` not, the inputs are a,
            // orv_id_dx_a, orv_id_dy_a, b, zero, zero.
            if (carries) {
                inputs.emplace_back(getDerivativeName(input->getName(), axis));
                continue;
            }
            // The derivative variables of this input were never written, so they can't be named
            // here. The zero has the port's own type, as a derivative is as wide as its value.
            std::ostringstream zero;
            generator.genZero(input->getSignalType(), zero);
            inputs.emplace_back(zero.str());
        }
    }
    std::vector<Variable> outputs;
    outputs.reserve(3 * type.getOutputs().size());
    for (const auto& output : type.getOutputs()) {
        generator.genCarrierDeclaration(output->getSignalType(), output->getName(), true, os);
        outputs.emplace_back(output->getName(), Variable::Borrowed{});
        for (const Axis axis : {Axis::X, Axis::Y})
            outputs.emplace_back(getDerivativeName(output->getName(), axis));
    }
    // The order value, x, y must stay the one in which writeFunctionHead lists the gradient
    // function's parameters.
    generator.genFunctionCall(FunctionCall(getGradientFunctionName(m_functionName), std::move(inputs),
                                           std::move(outputs)),
                              os);
}

} // namespace orv
