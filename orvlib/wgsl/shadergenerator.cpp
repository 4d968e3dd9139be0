/*
 * Turns the ports of a composite type into WGSL text: the noise library if wanted, the type
 * functions, the height function, then the gradient functions if wanted. One routine writes all of
 * it into a buffer that either keeps the text as a string or passes it to a stream in parts. One
 * generator serves the whole shader and is switched to derivatives once, after the height
 * function, so the order of the parts matters. The list of defined names is built separately with
 * the same helpers and has to follow that order.
 */
#include "wgsl/shadergenerator.h"

#include "codegen/derivatives.h"
#include "codegen/functionports.h"
#include "codegen/graphfunction.h"
#include "codegen/inliningestimate.h"
#include "codegen/statements.h"
#include "codegen/textbuffer.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "wgsl/wgslgenerator.h"
#include "wgsl/wgslnames.h"
#include "wgsl/noiselibrary.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <algorithm>
#include <locale>
#include <ostream>

namespace orv::wgsl {

namespace {

// 512 MiB, the most that generateShader reserves on the strength of an estimate. It is 64 bits
// wide so that the estimate is cut down before it is narrowed to std::size_t.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

// The body of `function`: the graph's modules, then each output stored
// through its pointer (genFunctionBody would assign to the pointer itself).
void writeFunctionBody(WgslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    InputBindings inputs;
    inputs.reserve(function.inputs.size());
    for (const GraphFunction::Input& input : function.inputs) {
        if (input.variable.empty()) {
            inputs.emplace_back(input.parameter.name, input.link);
            continue;
        }
        // Whether the local variable gets derivatives beside it depends on the mark of the
        // parameter's name, so a gradient function has to mark its inputs before it calls this
        // one.
        generator.genCarrierDeclaration(input.parameter.type, input.variable,
                                        generator.carriesDerivatives(input.parameter.name), os);
        generator.genCarrierCopy(input.parameter.type, input.variable, input.parameter.name, os);
        inputs.emplace_back(input.variable, input.link);
    }
    OutputBindings outputs;
    outputs.reserve(function.outputs.size());
    for (const GraphFunction::Output& output : function.outputs)
        outputs.emplace_back(output.variable, output.link);
    // The modules write plain local variables, and the pointers are stored through only after the
    // last module.
    generator.genModules(inputs, outputs, os);
    for (const GraphFunction::Output& output : function.outputs)
        genVariableCopy(generator, "*" + output.parameter.name, output.variable, os);
}

// Which parameters of a function carry their derivatives in parameters of
// their own, beside them.
enum class DerivativeParameters { None, All };

// "fn NAME(a: T, ..., b: ptr<function, T>, ...": the outputs through
// pointers, so that a function has as many as its type; with
// DerivativeParameters::All each parameter's derivatives after it.
void writeFunctionHead(WgslGenerator& generator, const GraphFunction& function, DerivativeParameters derivatives,
                       std::ostream& os)
{
    TextWriter out(os);
    // The parenthesis is still open when this function returns: the callers close it, and
    // writeGradientFunction first appends one more parameter.
    out << "fn " << function.name << '(';
    std::string_view separator;
    const auto writeParameter = [&](bool isOutput, const Parameter& parameter) {
        const auto write = [&](const std::string& name) {
            out << separator << name << (isOutput ? ": ptr<function, " : ": ");
            generator.genTypeKeyword(parameter.type, os);
            if (isOutput)
                out << '>';
            separator = ", ";
        };
        // The order is value, x derivative, y derivative, and a call has to pass its arguments the
        // same way. Two inputs and one output become 3 * 3 = 9 parameters with
        // DerivativeParameters::All.
        write(parameter.name);
        if (derivatives == DerivativeParameters::All) {
            write(getDerivativeName(parameter.name, Axis::X));
            write(getDerivativeName(parameter.name, Axis::Y));
        }
    };
    for (const GraphFunction::Input& input : function.inputs)
        writeParameter(false, input.parameter);
    for (const GraphFunction::Output& output : function.outputs)
        writeParameter(true, output.parameter);
}

// "fn NAME(a: T, ..., b: ptr<function, T>, ...) {", the body and "}".
void writeFunction(WgslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    writeFunctionHead(generator, function, DerivativeParameters::None, os);
    TextWriter out(os);
    out << "){\n";
    writeFunctionBody(generator, function, os);
    out << "}\n";
}

// `*NAME@ = VARIABLE@;` for both axes, or zero where the variable carries no
// derivatives.
void writeDerivativeStores(WgslGenerator& generator, const Parameter& parameter, const std::string& variable,
                           std::ostream& os)
{
    TextWriter out(os);
    // The question is about the local variable, not the parameter, so it is asked after the
    // modules that compute the variable are written. Both pointers are stored through in either
    // case, which replaces whatever the caller's variables held.
    const bool carries = generator.carriesDerivatives(variable);
    for (const Axis axis : {Axis::X, Axis::Y}) {
        out << '*' << getDerivativeName(parameter.name, axis) << " = ";
        if (carries)
            out << getDerivativeName(variable, axis);
        else
            generator.genZero(parameter.type, os);
        out << ";\n";
    }
}

// A type function's gradient twin: every input and output with its
// derivatives, so that a call passes on whatever its inputs carry.
void writeTypeGradientFunction(WgslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    writeFunctionHead(generator, function, DerivativeParameters::All, os);
    TextWriter(os) << "){\n";
    // Precondition: the generator has carriers, which is why writeGradientFunctions calls
    // carryDerivatives first.
    DerivativeCarriers& carriers = *generator.getDerivativeCarriers();
    for (const GraphFunction::Input& input : function.inputs)
        carriers.set(input.parameter.name, true);
    writeFunctionBody(generator, function, os);
    for (const GraphFunction::Output& output : function.outputs)
        writeDerivativeStores(generator, output.parameter, output.variable, os);
    TextWriter(os) << "}\n";
}

// The compiled function's gradient twin: the same parameters and
// `gradient: ptr<function, vec2<f32>>` last; the position is the only value
// whose derivatives are not zero at its start.
void writeGradientFunction(WgslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    writeFunctionHead(generator, function, DerivativeParameters::None, os);
    TextWriter out(os);
    // The comma relies on at least one parameter before it. The front input is taken as the
    // position and has to be a vec2<f32>, the front output as the height, with a full signature
    // too.
    out << ", " << kGradientParameter << ": ptr<function, vec2<f32>>){\n";
    DerivativeCarriers& carriers = *generator.getDerivativeCarriers();
    // Marks go by name, and the type functions' twins have set theirs to true through the same
    // generator. Clearing them here keeps a parameter of the same name from being read as if it
    // had derivative variables, which only the position gets here.
    for (const GraphFunction::Input& input : function.inputs)
        carriers.set(input.parameter.name, false);
    const std::string& position = function.inputs.front().parameter.name;
    // Moving along x changes the position by (1, 0), along y by (0, 1). A height of pos.x * pos.x
    // at pos.x = 3 then gets 1 * 3 + 3 * 1 = 6 along x and 0 along y.
    out << "var " << getDerivativeName(position, Axis::X) << ": vec2<f32> = vec2<f32>(1.0, 0.0);\n";
    out << "var " << getDerivativeName(position, Axis::Y) << ": vec2<f32> = vec2<f32>(0.0, 1.0);\n";
    carriers.set(position, true);
    writeFunctionBody(generator, function, os);
    const std::string& height = function.outputs.front().variable;
    out << '*' << kGradientParameter << " = ";
    // A height that does not depend on the position has no derivative variables to name, so its
    // gradient is the zero vector.
    if (generator.carriesDerivatives(height))
        out << "vec2<f32>(" << getDerivativeName(height, Axis::X) << ", " << getDerivativeName(height, Axis::Y)
            << ");\n}\n";
    else
        out << "vec2<f32>(0.0);\n}\n";
}

std::string typeFunctionPrefix(const ShaderOptions& options)
{
    return options.prefix + std::string(kTypeFunctionPrefix);
}

std::vector<const Module*> walkOrderOf(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    // The result is a copy, so the order in the options is still there for the next caller. A
    // given order is used as it is and must belong to the same ports; otherwise each call sorts
    // again.
    return options.walkOrder ? *options.walkOrder : sortPortDependencies(ports);
}

// The type functions of Emission::Functions, as the text writes them.
TypeFunctions findTypeFunctions(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    // Two ports are taken as one input followed by one output, and the types are found from these
    // two alone. This branch does not read options.walkOrder, which writeShaderText may have moved
    // from by then.
    if (ports.size() == 2)
        return TypeFunctions(*ports[0].input, *ports[1].output, typeFunctionPrefix(options));
    return TypeFunctions(walkOrderOf(ports, options), typeFunctionPrefix(options));
}

// The parts of the noise library that the shader's functions call.
LibraryParts findLibraryParts(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    const std::vector<const Module*> modules = walkOrderOf(ports, options);
    LibraryParts parts = findCalledLibraryParts(modules);
    if (options.gradient)
        parts.add(findCalledGradientParts(modules));
    return parts;
}

std::string libraryOf(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    return options.withLibrary ? getNoiseLibrary(options.prefix, findLibraryParts(ports, options)) : std::string();
}

// After the height function: the gradient twins of the type functions, each
// after those it calls, then the compiled function's. Every module from then
// on carries derivatives.
void writeGradientFunctions(WgslGenerator& generator, const std::vector<FunctionPort>& ports,
                            const std::string& functionName, bool fullSignature, const TypeFunctions* functions,
                            std::ostream& os)
{
    generator.carryDerivatives();
    if (functions) {
        for (const UsedType& used : functions->getTypes()) {
            TextWriter(os) << "\n//Gradient function of module type \"" << PrintableName{used.type->getName()}
                           << "\"\n";
            writeTypeGradientFunction(
                generator,
                GraphFunction::ofType(*used.type, getGradientFunctionName(*functions->findName(*used.type)), generator),
                os);
        }
    }
    TextWriter(os) << '\n';
    writeGradientFunction(
        generator, makePortsFunction(getGradientFunctionName(functionName), ports, fullSignature, generator), os);
}

void writeShaderText(const std::vector<FunctionPort>& ports, std::string functionName, const std::string& library,
                     ShaderOptions options, TextBuffer& text)
{
    // The classic locale whatever the process chose.
    std::ostream os(&text);
    // A locale with a decimal comma would write 0.5 as 0,5, which is not a number in WGSL, so this
    // comes before anything is written.
    os.imbue(std::locale::classic());
    TextWriter(os) << library;
    WgslGenerator generator(options.prefix);
    generator.reportTo(options.diagnostics);
    const GraphFunction compiled =
        makePortsFunction(std::move(functionName), ports, options.fullSignature, generator);
    const bool oneToOne = compiled.inputs.size() == 1 && compiled.outputs.size() == 1;
    // The generator takes the order only for one input and one output. The move leaves
    // options.walkOrder without its contents, so nothing after this line may need it;
    // findTypeFunctions does not, with two ports.
    if (options.walkOrder && oneToOne)
        generator.useWalkOrder(*compiled.outputs[0].link, *compiled.inputs[0].link, std::move(*options.walkOrder));
    optional<TypeFunctions> functions;
    if (options.emission == Emission::Functions) {
        functions.emplace(findTypeFunctions(ports, options));
        generator.callTypeFunctions(*functions);
        for (const UsedType& used : functions->getTypes()) {
            // The name is the document's, any bytes: only a comment shows it.
            TextWriter(os) << "//Function of module type \"" << PrintableName{used.type->getName()} << "\"\n";
            writeFunction(generator, GraphFunction::ofType(*used.type, *functions->findName(*used.type), generator),
                          os);
            TextWriter(os) << '\n';
        }
    }
    writeFunction(generator, compiled, os);
    // The gradient functions come last because they switch the generator for good. The name is
    // read from the compiled function because functionName has been moved from.
    if (options.gradient)
        writeGradientFunctions(generator, ports, compiled.name, options.fullSignature,
                               functions ? &*functions : nullptr, os);
}

} // namespace

std::string generateShader(const ModuleType& type, std::string functionName, ShaderOptions options)
{
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    // The library, the estimate and the length of the name are all taken before functionName and
    // options are moved into writeShaderText.
    const std::string library = libraryOf(ports, options);
    const InliningEstimate estimate = InliningEstimate::of(walkOrderOf(ports, options), options.emission);
    // The gradient function writes each module's derivatives beside it.
    const std::uint64_t functionsSize = options.gradient ? 3 * estimate.textSize : estimate.textSize;
    // Room for the library, the name, 256 more bytes and the estimated functions. An estimate of
    // 1000 with a gradient counts as 3000; one of 200 MiB would come to 600 MiB and is held to 512
    // MiB.
    TextBuffer text(library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(functionsSize, kMaxReserve)));
    writeShaderText(ports, std::move(functionName), library, std::move(options), text);
    return text.take();
}

bool writeShader(const ModuleType& type, std::string functionName, std::ostream& out, ShaderOptions options)
{
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    StreamSink sink(out);
    TextBuffer text(sink, kStreamedPartSize);
    const std::string library = libraryOf(ports, options);
    writeShaderText(ports, std::move(functionName), library, std::move(options), text);
    return text.finish();
}

std::string generateNoiseLibrary(const std::string& prefix, bool gradient)
{
    return getNoiseLibrary(prefix, gradient ? LibraryParts::allWithGradients() : LibraryParts::all());
}

std::vector<std::string> listDefinedNames(const ModuleType& type, const std::string& functionName,
                                          const ShaderOptions& options)
{
    // Follows writeShaderText step by step, so a change of order there has to be made here too.
    // With a gradient and one used type T, the list for a function f ends with T's function, f,
    // T's gradient twin and f's gradient function.
    std::vector<std::string> names;
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    if (options.withLibrary) {
        // Library names arrive without the prefix and get it here; the type functions' names
        // already have it from findTypeFunctions, and functionName is taken as given.
        for (const std::string_view name : listNoiseLibraryNames(findLibraryParts(ports, options)))
            names.push_back(options.prefix + std::string(name));
    }
    optional<TypeFunctions> functions;
    if (options.emission == Emission::Functions) {
        functions.emplace(findTypeFunctions(ports, options));
        for (const UsedType& used : functions->getTypes())
            names.push_back(*functions->findName(*used.type));
    }
    names.push_back(functionName);
    if (options.gradient) {
        if (functions) {
            for (const UsedType& used : functions->getTypes())
                names.push_back(getGradientFunctionName(*functions->findName(*used.type)));
        }
        names.push_back(getGradientFunctionName(functionName));
    }
    return names;
}

} // namespace orv::wgsl
