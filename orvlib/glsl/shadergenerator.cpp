#include "glsl/shadergenerator.h"

#include "codegen/graphfunction.h"
#include "codegen/inliningestimate.h"
#include "codegen/textbuffer.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "glsl/glslgenerator.h"
#include "glsl/glslnames.h"
#include "glsl/noiselibrary.h"
#include "model/moduletype.h"
#include "printablename.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <ostream>
#include <string_view>

namespace orv::glsl {

namespace {

// A caller that did not check the estimate still gets a text, just without
// more room than this reserved.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

// "void NAME(in T a, ..., out T b, ...){", the body and "}".
void writeFunction(GlslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    TextWriter out(os);
    out << "void " << function.name << '(';
    std::string_view separator;
    const auto writeParameter = [&](std::string_view qualifier, const Parameter& parameter) {
        out << separator << qualifier;
        generator.genTypeKeyword(parameter.type, os);
        out << ' ' << parameter.name;
        separator = ", ";
    };
    for (const GraphFunction::Input& input : function.inputs)
        writeParameter("in ", input.parameter);
    for (const GraphFunction::Output& output : function.outputs)
        writeParameter("out ", output.parameter);
    out << "){\n";
    genFunctionBody(generator, function, os);
    out << "}\n";
}

// Each after the functions it calls; the modules of the types become calls
// from then on, through `functions`, which must outlive the generator's use.
void writeTypeFunctions(GlslGenerator& generator, const TypeFunctions& functions, std::ostream& os)
{
    generator.callTypeFunctions(functions);
    for (const UsedType& used : functions.getTypes()) {
        // The name is the document's, any bytes: only a comment shows it.
        TextWriter(os) << "//Function of module type \"" << PrintableName{used.type->getName()} << "\"\n";
        writeFunction(generator, GraphFunction::ofType(*used.type, *functions.findName(*used.type), generator), os);
        TextWriter(os) << '\n';
    }
}

std::string typeFunctionPrefix(const ShaderOptions& options)
{
    return options.prefix + std::string(kTypeFunctionPrefix);
}

// The whole shader into `text`, `library` its noise library.
void writeShaderText(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                     const std::string& library, ShaderOptions options, TextBuffer& text)
{
    // The classic locale whatever the process chose: a global locale with a
    // decimal comma or digit grouping must not reach the shader text.
    std::ostream os(&text);
    os.imbue(std::locale::classic());
    TextWriter(os) << getPreamble(options.target, options.versionLine);
    if (options.library != LibraryPlacement::Omit)
        TextWriter(os) << library;
    if (options.library == LibraryPlacement::Only)
        return;
    GlslGenerator generator(options.target, options.prefix);
    generator.reportTo(options.diagnostics);

    // Drawn first, so that they are always numbered 0 and 1.
    const std::string position = "pos_" + generator.getUniqueId();
    const std::string height = "height_" + generator.getUniqueId();
    const GraphFunction heightFunction{std::move(functionName),
                                       {{{SignalType(2), position}, &positionInput}},
                                       {{{SignalType(1), "height"}, height, &heightOutput}}};

    if (options.walkOrder)
        generator.useWalkOrder(heightOutput, positionInput, std::move(*options.walkOrder));
    optional<TypeFunctions> functions;
    if (options.emission == Emission::Functions) {
        functions.emplace(positionInput, heightOutput, typeFunctionPrefix(options));
        writeTypeFunctions(generator, *functions, os);
    }
    writeFunction(generator, heightFunction, os);
}

std::string getLibraryOf(const ShaderOptions& options)
{
    return options.library == LibraryPlacement::Omit
               ? std::string()
               : getNoiseLibrary(getTraits(options.target).needsFloatSpelling, options.prefix);
}

// Small enough to stay in the processor's cache between generating a part and
// writing it, large enough that the writes are few.
constexpr std::size_t kStreamedPartSize = std::size_t(256) << 10;

// Hands each part to a stream until it fails.
class StreamSink : public TextSink {
public:
    explicit StreamSink(std::ostream& out) : m_out(out) {}

    bool write(std::string_view text) override
    {
        return bool(m_out.write(text.data(), static_cast<std::streamsize>(text.size())));
    }

private:
    std::ostream& m_out;
};

} // namespace

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName)
{
    return generateShader(positionInput, heightOutput, std::move(functionName), ShaderOptions());
}

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           ShaderOptions options)
{
    const std::string library = getLibraryOf(options);
    const std::string_view preamble = getPreamble(options.target, options.versionLine);
    if (options.library == LibraryPlacement::Only)
        return std::string(preamble).append(library);
    // Room for the whole text up front: the estimate errs on the large side,
    // and pages of the reserve that are never written cost no memory.
    const InliningEstimate estimate = options.walkOrder
                                          ? InliningEstimate::of(*options.walkOrder, options.emission)
                                          : InliningEstimate::of(positionInput, heightOutput, options.emission);
    TextBuffer text(preamble.size() + library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(estimate.textSize, kMaxReserve)));
    writeShaderText(positionInput, heightOutput, std::move(functionName), library, std::move(options), text);
    return text.take();
}

bool writeShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                 std::ostream& out, ShaderOptions options)
{
    StreamSink sink(out);
    TextBuffer text(sink, kStreamedPartSize);
    const std::string library = getLibraryOf(options);
    writeShaderText(positionInput, heightOutput, std::move(functionName), library, std::move(options), text);
    return text.finish();
}

std::string generateNoiseLibrary(const ShaderOptions& options)
{
    return std::string(getPreamble(options.target, options.versionLine))
        .append(getNoiseLibrary(getTraits(options.target).needsFloatSpelling, options.prefix));
}

std::vector<DefinedName> listDefinedNames(const InputLink& positionInput, const OutputLink& heightOutput,
                                          const std::string& functionName, const ShaderOptions& options)
{
    std::vector<DefinedName> names;
    if (options.library != LibraryPlacement::Omit) {
        for (const std::string_view name : kNoiseLibraryFunctionNames)
            names.push_back({options.prefix + std::string(name), DefinedName::Kind::NoiseFunction, nullptr});
    }
    if (options.library == LibraryPlacement::Only)
        return names;
    if (options.emission == Emission::Functions) {
        const TypeFunctions functions(positionInput, heightOutput, typeFunctionPrefix(options));
        for (const UsedType& used : functions.getTypes())
            names.push_back({*functions.findName(*used.type), DefinedName::Kind::TypeFunction, used.type});
    }
    names.push_back({functionName, DefinedName::Kind::HeightFunction, nullptr});
    return names;
}

} // namespace orv::glsl
