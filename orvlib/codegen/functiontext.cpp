#include "codegen/functiontext.h"

#include "codegen/derivatives.h"
#include "codegen/graphfunction.h"
#include "codegen/inlinegenerator.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "model/moduletype.h"
#include "model/signaltype.h"
#include "printablename.h"

#include <ostream>
#include <string_view>

namespace orv {

namespace {

// Which parameters of a function carry their derivatives in parameters of
// their own, beside them.
enum class DerivativeParameters { None, All };

// "void NAME(in T a, ..., out T b, ...", with each parameter's derivatives
// after it for DerivativeParameters::All.
void writeFunctionHead(InlineGenerator& generator, const GraphFunction& function, DerivativeParameters derivatives,
                       std::ostream& os)
{
    TextWriter out(os);
    out << "void " << function.name << '(';
    std::string_view separator;
    const auto writeParameter = [&](std::string_view qualifier, const Parameter& parameter) {
        const auto write = [&](const std::string& name) {
            out << separator << qualifier;
            generator.genTypeKeyword(parameter.type, os);
            out << ' ' << name;
            separator = ", ";
        };
        write(parameter.name);
        if (derivatives == DerivativeParameters::All) {
            write(getDerivativeName(parameter.name, Axis::X));
            write(getDerivativeName(parameter.name, Axis::Y));
        }
    };
    for (const GraphFunction::Input& input : function.inputs)
        writeParameter("in ", input.parameter);
    for (const GraphFunction::Output& output : function.outputs)
        writeParameter("out ", output.parameter);
}

// A type function's gradient twin: every input and output with its
// derivatives, so that a call passes on whatever its inputs carry.
void writeTypeGradientFunction(InlineGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    writeFunctionHead(generator, function, DerivativeParameters::All, os);
    TextWriter(os) << "){\n";
    DerivativeCarriers& carriers = *generator.getDerivativeCarriers();
    for (const GraphFunction::Input& input : function.inputs)
        carriers.set(input.parameter.name, true);
    genFunctionBody(generator, function, os);
    TextWriter(os) << "}\n";
}

// The compiled function's gradient twin: the same parameters and
// `out vec2 gradient` last; the position is the only value whose derivatives
// are not zero at its start.
void writeGradientFunction(InlineGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    const SignalType vector2(2);
    writeFunctionHead(generator, function, DerivativeParameters::None, os);
    TextWriter out(os);
    out << ", out ";
    generator.genTypeKeyword(vector2, os);
    out << ' ' << kGradientParameter << "){\n";
    DerivativeCarriers& carriers = *generator.getDerivativeCarriers();
    for (const GraphFunction::Input& input : function.inputs)
        carriers.set(input.parameter.name, false);
    const std::string& position = function.inputs.front().parameter.name;
    const auto writeUnitVector = [&](Axis axis, std::string_view components) {
        generator.genTypeKeyword(vector2, os);
        out << ' ' << getDerivativeName(position, axis) << " = ";
        generator.genTypeKeyword(vector2, os);
        out << components << ";\n";
    };
    writeUnitVector(Axis::X, "(1.0, 0.0)");
    writeUnitVector(Axis::Y, "(0.0, 1.0)");
    carriers.set(position, true);
    // The outputs' derivatives are the function's own variables; only the
    // height's are given.
    for (const GraphFunction::Output& output : function.outputs) {
        for (const Axis axis : {Axis::X, Axis::Y}) {
            generator.genTypeKeyword(output.parameter.type, os);
            out << ' ' << getDerivativeName(output.parameter.name, axis) << ";\n";
        }
    }
    genFunctionBody(generator, function, os);
    const std::string& height = function.outputs.front().parameter.name;
    out << kGradientParameter << " = ";
    generator.genTypeKeyword(vector2, os);
    out << '(' << getDerivativeName(height, Axis::X) << ", " << getDerivativeName(height, Axis::Y) << ");\n}\n";
}

} // namespace

void writeFunction(InlineGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    writeFunctionHead(generator, function, DerivativeParameters::None, os);
    TextWriter out(os);
    out << "){\n";
    genFunctionBody(generator, function, os);
    out << "}\n";
}

void writeGradientFunctions(InlineGenerator& generator, const TypeFunctions* functions, const std::string& name,
                            const std::function<GraphFunction(std::string)>& makeCompiled, std::ostream& os)
{
    generator.carryDerivatives();
    if (functions) {
        for (const UsedType& used : functions->getTypes()) {
            // The name is the document's, any bytes: only a comment shows it.
            TextWriter(os) << "\n//Gradient function of module type \"" << PrintableName{used.type->getName()}
                           << "\"\n";
            GraphFunction function =
                GraphFunction::ofType(*used.type, getGradientFunctionName(*functions->findName(*used.type)), generator);
            function.outputDerivatives = true;
            writeTypeGradientFunction(generator, function, os);
        }
    }
    TextWriter(os) << '\n';
    GraphFunction function = makeCompiled(getGradientFunctionName(name));
    function.outputDerivatives = true;
    writeGradientFunction(generator, function, os);
}

} // namespace orv
