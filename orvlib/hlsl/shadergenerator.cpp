/*
 * Turns a module type into HLSL text, returned as a string or streamed, and lists the names that
 * text defines. Both generating entry points list the type's ports, pick the noise library parts
 * and pass everything to writeShaderText, which fixes the order: library, type functions, main
 * function, gradient functions. The walk order in the options drives the library choice, the size
 * estimate and the generator. It is moved out on the way, so whatever reads it has to run before
 * that move.
 */
#include "hlsl/shadergenerator.h"

#include "codegen/derivatives.h"
#include "codegen/functionports.h"
#include "codegen/functiontext.h"
#include "codegen/graphfunction.h"
#include "codegen/inliningestimate.h"
#include "codegen/textbuffer.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "hlsl/hlslgenerator.h"
#include "hlsl/hlslnames.h"
#include "hlsl/noiselibrary.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <ostream>

namespace orv::hlsl {

namespace {

// 512 MiB. It caps only the estimated share of the reservation: with a gradient, an estimate of
// 200 MiB triples to 600 MiB and is cut to 512.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

std::string typeFunctionPrefix(const ShaderOptions& options)
{
    return options.prefix + std::string(kTypeFunctionPrefix);
}

// Returns a copy, so the options keep their order for the next caller; without a given order the
// modules are sorted from the ports on each call.
std::vector<const Module*> walkOrderOf(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    return options.walkOrder ? *options.walkOrder : sortPortDependencies(ports);
}

// The type functions of Emission::Functions, as the text writes them.
TypeFunctions findTypeFunctions(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    // Two ports are taken as the input followed by the output. This branch must not read the walk
    // order, since writeShaderText may already have moved it into the generator.
    if (ports.size() == 2)
        return TypeFunctions(*ports[0].input, *ports[1].output, typeFunctionPrefix(options));
    return TypeFunctions(walkOrderOf(ports, options), typeFunctionPrefix(options));
}

// The parts of the noise library that the shader's functions call.
LibraryParts findLibraryParts(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    const std::vector<const Module*> modules = walkOrderOf(ports, options);
    LibraryParts parts = findCalledLibraryParts(modules);
    // Added to the parts of the height functions, not put in their place, because a gradient
    // shader still writes those functions too.
    if (options.gradient)
        parts.add(findCalledGradientParts(modules));
    return parts;
}

// Empty when the shader is to go without the library, so writing it then adds nothing.
std::string libraryOf(const std::vector<FunctionPort>& ports, const ShaderOptions& options)
{
    return options.withLibrary ? getNoiseLibrary(options.prefix, findLibraryParts(ports, options)) : std::string();
}

// Takes the options by value because it moves the walk order out of them.
void writeShaderText(const std::vector<FunctionPort>& ports, std::string functionName, const std::string& library,
                     ShaderOptions options, TextBuffer& text)
{
    // The classic locale whatever the process chose.
    std::ostream os(&text);
    os.imbue(std::locale::classic());
    TextWriter(os) << library;
    HlslGenerator generator(options.prefix);
    generator.reportTo(options.diagnostics);
    const GraphFunction compiled =
        makePortsFunction(std::move(functionName), ports, options.fullSignature, generator);
    const bool oneToOne = compiled.inputs.size() == 1 && compiled.outputs.size() == 1;
    // Only a function with one input and one output hands its walk order over; from here on its
    // contents in the options are spent.
    if (options.walkOrder && oneToOne)
        generator.useWalkOrder(*compiled.outputs[0].link, *compiled.inputs[0].link, std::move(*options.walkOrder));
    // Declared outside the block because the gradient functions below need it as well; it stays
    // empty when the emission is not Functions.
    optional<TypeFunctions> functions;
    if (options.emission == Emission::Functions) {
        functions.emplace(findTypeFunctions(ports, options));
        generator.callTypeFunctions(*functions);
        // HLSL wants a function declared before it is called, so these come ahead of the main
        // function.
        for (const UsedType& used : functions->getTypes()) {
            // The name is the document's, any bytes: only a comment shows it.
            TextWriter(os) << "//Function of module type \"" << PrintableName{used.type->getName()} << "\"\n";
            writeFunction(generator, GraphFunction::ofType(*used.type, *functions->findName(*used.type), generator),
                          os);
            TextWriter(os) << '\n';
        }
    }
    writeFunction(generator, compiled, os);
    if (options.gradient) {
        // Builds the same function again under another name. It captures by reference, so it may
        // be used only within this call.
        const auto makeCompiled = [&](std::string name) {
            return makePortsFunction(std::move(name), ports, options.fullSignature, generator);
        };
        writeGradientFunctions(generator, functions ? &*functions : nullptr, compiled.name, makeCompiled, os);
    }
}

} // namespace

std::string generateShader(const ModuleType& type, std::string functionName, ShaderOptions options)
{
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    // The library and the estimate both read the walk order, so they come before the options are
    // moved away.
    const std::string library = libraryOf(ports, options);
    const InliningEstimate estimate = InliningEstimate::of(walkOrderOf(ports, options), options.emission);
    // The gradient function writes each module's derivatives beside its text.
    const std::uint64_t functionsSize = options.gradient ? 3 * estimate.textSize : estimate.textSize;
    TextBuffer text(library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(functionsSize, kMaxReserve)));
    writeShaderText(ports, std::move(functionName), library, std::move(options), text);
    return text.take();
}

// Needs no size estimate, since the text leaves through the sink in parts; the result is what
// finishing the buffer reports.
bool writeShader(const ModuleType& type, std::string functionName, std::ostream& out, ShaderOptions options)
{
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    StreamSink sink(out);
    TextBuffer text(sink, kStreamedPartSize);
    const std::string library = libraryOf(ports, options);
    writeShaderText(ports, std::move(functionName), library, std::move(options), text);
    return text.finish();
}

// The prefix has to equal that of the shaders generated without the library, or their calls will
// not find these functions.
std::string generateNoiseLibrary(const std::string& prefix, bool gradient)
{
    return getNoiseLibrary(prefix, gradient ? LibraryParts::allWithGradients() : LibraryParts::all());
}

// Follows the same options as writeShaderText and must change with it: a function written there
// but not listed here would go unnoticed in a check for name clashes.
std::vector<std::string> listDefinedNames(const ModuleType& type, const std::string& functionName,
                                          const ShaderOptions& options)
{
    std::vector<std::string> names;
    const std::vector<FunctionPort> ports = listFunctionPorts(type, options.fullSignature);
    if (options.withLibrary) {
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
    if (!options.gradient)
        return names;
    if (functions) {
        for (const UsedType& used : functions->getTypes())
            names.push_back(getGradientFunctionName(*functions->findName(*used.type)));
    }
    names.push_back(getGradientFunctionName(functionName));
    return names;
}

} // namespace orv::hlsl
