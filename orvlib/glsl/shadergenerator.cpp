/*
 * Turns a module graph into shader text, either as one string or streamed to an ostream, and lists
 * the global names that such a shader defines. The calls that take a graph reduce it to a
 * parameter list, which generateText or streamText hands to writeShaderText; that function fixes
 * the order of preamble, library, type functions, compiled function and gradient functions. The
 * library text is built beforehand, while options.walkOrder is still intact, because writing may
 * move it away. One GlslGenerator serves a whole shader, so the order in which ids are drawn from
 * it matters. listDefinedNames makes the same choices without writing and has to change along with
 * writeShaderText.
 */
#include "glsl/shadergenerator.h"

#include "codegen/derivatives.h"
#include "codegen/functiontext.h"
#include "codegen/graphfunction.h"
#include "codegen/inliningestimate.h"
#include "codegen/textbuffer.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "glsl/glslgenerator.h"
#include "glsl/functionsignature.h"
#include "glsl/glslnames.h"
#include "glsl/noiselibrary.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <algorithm>
#include <set>
#include <cstdint>
#include <locale>
#include <ostream>
#include <string_view>

namespace orv::glsl {

namespace {

// A caller that did not check the estimate still gets a text, just without
// more room than this reserved.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

GraphFunction makeCompiledFunction(std::string name, const std::vector<FunctionParameter>& parameters,
                                   Signature signature, GlslGenerator& generator);

// Each after the functions it calls; the modules of the types become calls
// from then on, through `functions`, which must outlive the generator's use.
void writeTypeFunctions(GlslGenerator& generator, const TypeFunctions& functions, std::ostream& os)
{
    // Registered before the first body is written, so that a type function whose graph uses
    // another listed type calls it as well, rather than only the compiled function doing so.
    generator.callTypeFunctions(functions);
    for (const UsedType& used : functions.getTypes()) {
        // The name is the document's, any bytes: only a comment shows it.
        TextWriter(os) << "//Function of module type \"" << PrintableName{used.type->getName()} << "\"\n";
        writeFunction(generator, GraphFunction::ofType(*used.type, *functions.findName(*used.type), generator), os);
        TextWriter(os) << '\n';
    }
}

// Shared by writeShaderText and listDefinedNames, so that the listed type function names match the
// written ones.
std::string typeFunctionPrefix(const ShaderOptions& options)
{
    return options.prefix + std::string(kTypeFunctionPrefix);
}

// The modules that the parameters' outputs depend on, not looking past their
// inputs, in the order of Module::getDependenciesSorted.
std::vector<const Module*> sortDependencies(const std::vector<FunctionParameter>& parameters)
{
    // Outputs keep the order of the parameters, which the sort receives; the inputs only mark
    // where the walk stops, so a set is enough.
    std::vector<const OutputLink*> outputs;
    std::set<const InputLink*> inputs;
    for (const FunctionParameter& parameter : parameters) {
        if (parameter.direction == FunctionParameter::Direction::In)
            inputs.insert(parameter.input);
        else
            outputs.push_back(parameter.output);
    }
    return Module::getDependenciesSorted(outputs, inputs);
}

// The parts of the noise library that the function calls.
LibraryParts findLibraryParts(const std::vector<FunctionParameter>& parameters, const ShaderOptions& options)
{
    // A copy, not a move: writeShaderText still needs the caller's walk order after the library
    // parts are found.
    const std::vector<const Module*> modules = options.walkOrder ? *options.walkOrder : sortDependencies(parameters);
    LibraryParts parts = findCalledLibraryParts(modules);
    if (options.gradient)
        parts.add(findCalledGradientParts(modules));
    return parts;
}

// The compiled function, its parameters as `parameters` list them. Its
// variables are drawn first, so that the position's and the height's are
// always numbered 0 and 1; with the full signature, every input parameter is
// named after its port and copied into such a variable before the body reads
// it (GraphFunction::Input::variable).
GraphFunction makeCompiledFunction(std::string name, const std::vector<FunctionParameter>& parameters,
                                   Signature signature, GlslGenerator& generator)
{
    GraphFunction function{std::move(name), {}, {}};
    const std::string position = "pos_" + generator.getUniqueId();
    // Both ids are drawn even when one goes unused. With the height signature the position's
    // variable stays empty, yet skipping its draw would shift the height's number from 1 to 0.
    const std::string height = "height_" + generator.getUniqueId();
    for (const FunctionParameter& parameter : parameters) {
        Parameter declared{SignalType(parameter.components), parameter.name};
        if (parameter.direction == FunctionParameter::Direction::In) {
            std::string variable;
            // Only the first input takes the position's name. For two inputs and two outputs under
            // the full signature, the second input gets the third id drawn and the second output
            // the fourth.
            if (signature == Signature::Full)
                variable = function.inputs.empty() ? position : generator.getUniqueId();
            function.inputs.push_back({std::move(declared), parameter.input, std::move(variable)});
        } else {
            std::string variable = function.outputs.empty() ? height : generator.getUniqueId();
            function.outputs.push_back({std::move(declared), std::move(variable), parameter.output});
        }
    }
    return function;
}

// The whole shader into `text`, `library` its noise library.
void writeShaderText(const std::vector<FunctionParameter>& parameters, std::string functionName,
                     const std::string& library, ShaderOptions options, TextBuffer& text)
{
    // The classic locale whatever the process chose: a global locale with a
    // decimal comma or digit grouping must not reach the shader text.
    std::ostream os(&text);
    os.imbue(std::locale::classic());
    TextWriter(os) << getPreamble(options.target, options.versionLine);
    if (options.library != LibraryPlacement::Omit)
        TextWriter(os) << library;
    // Reached only when streaming, since generateText returns earlier for this placement. No
    // generator is needed, as no function follows the library.
    if (options.library == LibraryPlacement::Only)
        return;
    GlslGenerator generator(options.target, options.prefix);
    generator.reportTo(options.diagnostics);

    // Built before the type functions although its text comes after them: both use the same
    // generator, and drawing here first is what keeps the numbers 0 and 1 for the position and the
    // height.
    const GraphFunction compiled =
        makeCompiledFunction(std::move(functionName), parameters, options.signature, generator);
    const bool oneToOne = compiled.inputs.size() == 1 && compiled.outputs.size() == 1;
    // This empties the vector but leaves the optional engaged, so options.walkOrder must not be
    // read again when oneToOne holds. The emplace below respects that: its one-to-one branch works
    // from the links, and only the other branch, where nothing was moved, reads the walk order.
    if (options.walkOrder && oneToOne)
        generator.useWalkOrder(*compiled.outputs[0].link, *compiled.inputs[0].link, std::move(*options.walkOrder));
    // Declared outside the block below because the generator goes on using it for the compiled
    // function and the gradient functions; it stays empty when modules are inlined.
    optional<TypeFunctions> functions;
    if (options.emission == Emission::Functions) {
        if (oneToOne)
            functions.emplace(*compiled.inputs[0].link, *compiled.outputs[0].link, typeFunctionPrefix(options));
        else
            functions.emplace(options.walkOrder ? *options.walkOrder : sortDependencies(parameters),
                              typeFunctionPrefix(options));
        writeTypeFunctions(generator, *functions, os);
    }
    writeFunction(generator, compiled, os);
    if (options.gradient) {
        // Builds the compiled function anew under the name it is given, with variables freshly
        // drawn from the generator instead of those of `compiled`.
        const auto makeCompiled = [&](std::string name) {
            return makeCompiledFunction(std::move(name), parameters, options.signature, generator);
        };
        writeGradientFunctions(generator, functions ? &*functions : nullptr, compiled.name, makeCompiled, os);
    }
}

std::string getLibraryOf(const std::vector<FunctionParameter>& parameters, const ShaderOptions& options)
{
    return options.library == LibraryPlacement::Omit
               ? std::string()
               : getNoiseLibrary(getTraits(options.target).needsFloatSpelling, options.prefix,
                                 findLibraryParts(parameters, options));
}

// Room for the whole text up front: the estimate errs on the large side,
// and pages of the reserve that are never written cost no memory.
std::string generateText(const std::vector<FunctionParameter>& parameters, std::string functionName,
                         ShaderOptions options)
{
    // Has to come before options is moved into writeShaderText, as it reads the walk order, target
    // and prefix.
    const std::string library = getLibraryOf(parameters, options);
    const std::string_view preamble = getPreamble(options.target, options.versionLine);
    if (options.library == LibraryPlacement::Only)
        return std::string(preamble).append(library);
    // The first output parameter stands for the height. The list must begin with an input and
    // contain an output, since both are dereferenced below without a check.
    const auto height = std::find_if(parameters.begin(), parameters.end(), [](const FunctionParameter& parameter) {
        return parameter.direction == FunctionParameter::Direction::Out;
    });
    const InliningEstimate estimate =
        options.walkOrder ? InliningEstimate::of(*options.walkOrder, options.emission)
                          : InliningEstimate::of(*parameters.front().input, *height->output, options.emission);
    // The gradient function takes less than twice the height function's size on top of it, hence 1
    // + 2 = 3 times the estimate; findShaderProblem applies the same factor to its limit.
    const std::uint64_t functionsSize = options.gradient ? 3 * estimate.textSize : estimate.textSize;
    // The cap is applied after the tripling and in 64 bits, before the cast to size_t. An estimate
    // of 200 MiB with gradient becomes 600 MiB and reserves 512 MiB, plus the preamble, library,
    // name and 256 bytes.
    TextBuffer text(preamble.size() + library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(functionsSize, kMaxReserve)));
    writeShaderText(parameters, std::move(functionName), library, std::move(options), text);
    return text.take();
}

bool streamText(const std::vector<FunctionParameter>& parameters, std::string functionName, std::ostream& out,
                ShaderOptions options)
{
    // Declared before the buffer that writes to it, so that it is destroyed after that buffer.
    StreamSink sink(out);
    TextBuffer text(sink, kStreamedPartSize);
    const std::string library = getLibraryOf(parameters, options);
    writeShaderText(parameters, std::move(functionName), library, std::move(options), text);
    // writeShaderText returns nothing, so this result is the only word the caller gets of a failed
    // write.
    return text.finish();
}

} // namespace

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName)
{
    return generateShader(positionInput, heightOutput, std::move(functionName), ShaderOptions());
}

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           ShaderOptions options)
{
    // The two links make a height parameter list, and the signature has to agree with it: Full
    // would make makeCompiledFunction copy the input into a variable of its own.
    options.signature = Signature::Height;
    return generateText(listHeightParameters(positionInput, heightOutput), std::move(functionName),
                        std::move(options));
}

std::string generateShader(const ModuleType& type, std::string functionName, ShaderOptions options)
{
    // Reading options.signature beside the move is sound in either order of evaluation, because
    // moving the struct merely copies an enum member.
    return generateText(listFunctionParameters(type, options.signature), std::move(functionName),
                        std::move(options));
}

bool writeShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                 std::ostream& out, ShaderOptions options)
{
    // Forced as in generateShader, so that both calls write the same text.
    options.signature = Signature::Height;
    return streamText(listHeightParameters(positionInput, heightOutput), std::move(functionName), out,
                      std::move(options));
}

bool writeShader(const ModuleType& type, std::string functionName, std::ostream& out, ShaderOptions options)
{
    return streamText(listFunctionParameters(type, options.signature), std::move(functionName), out,
                      std::move(options));
}

std::string generateNoiseLibrary(const ShaderOptions& options)
{
    // With no graph to search for calls, the parts come from a fixed set instead of
    // findLibraryParts.
    return std::string(getPreamble(options.target, options.versionLine))
        .append(getNoiseLibrary(getTraits(options.target).needsFloatSpelling, options.prefix,
                                options.gradient ? LibraryParts::allWithGradients() : LibraryParts::ofHeightFunctions()));
}

std::vector<DefinedName> listDefinedNames(const ModuleType& type, const std::string& functionName,
                                          const ShaderOptions& options)
{
    std::vector<DefinedName> names;
    const std::vector<FunctionParameter> parameters = listFunctionParameters(type, options.signature);
    if (options.library != LibraryPlacement::Omit) {
        for (const std::string_view name : listNoiseLibraryNames(findLibraryParts(parameters, options)))
            names.push_back({options.prefix + std::string(name), DefinedName::Kind::NoiseFunction, nullptr});
    }
    if (options.library == LibraryPlacement::Only)
        return names;
    if (options.emission == Emission::Functions) {
        // The types of the modules that the function's text computes, as
        // writeShaderText finds them.
        GraphFunction compiled{functionName, {}, {}};
        // The variable names stay empty, since nothing is written here; only the links and the
        // counts of inputs and outputs matter.
        for (const FunctionParameter& parameter : parameters) {
            if (parameter.direction == FunctionParameter::Direction::In)
                compiled.inputs.push_back({{SignalType(parameter.components), parameter.name}, parameter.input, {}});
            else
                compiled.outputs.push_back({{SignalType(parameter.components), parameter.name}, {}, parameter.output});
        }
        optional<TypeFunctions> functions;
        // The same split as in writeShaderText, so that the type functions are found and named the
        // same way.
        if (compiled.inputs.size() == 1 && compiled.outputs.size() == 1)
            functions.emplace(*compiled.inputs[0].link, *compiled.outputs[0].link, typeFunctionPrefix(options));
        else
            functions.emplace(sortDependencies(parameters), typeFunctionPrefix(options));
        for (const UsedType& used : functions->getTypes())
            names.push_back({*functions->findName(*used.type), DefinedName::Kind::TypeFunction, used.type});
        names.push_back({functionName, DefinedName::Kind::HeightFunction, nullptr});
        // The gradient twins come in a second loop because their text follows the height function,
        // while the plain type functions precede it.
        if (options.gradient) {
            for (const UsedType& used : functions->getTypes())
                names.push_back({getGradientFunctionName(*functions->findName(*used.type)),
                                 DefinedName::Kind::TypeFunction, used.type});
        }
    } else
        names.push_back({functionName, DefinedName::Kind::HeightFunction, nullptr});
    // Outside the emission branches, as an inlined shader has a gradient function too; it comes
    // last, after the twins of the type functions.
    if (options.gradient)
        names.push_back({getGradientFunctionName(functionName), DefinedName::Kind::GradientFunction, nullptr});
    return names;
}

} // namespace orv::glsl
