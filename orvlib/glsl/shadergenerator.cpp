#include "glsl/shadergenerator.h"

#include "codegen/graphfunction.h"
#include "codegen/inliningestimate.h"
#include "codegen/textbuffer.h"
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

namespace orv::glsl {

namespace {

// A caller that did not check the estimate still gets a text, just without
// more room than this reserved.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

// "void NAME(in T a, ..., out T b, ...){", the body and "}".
void writeFunction(GlslGenerator& generator, const GraphFunction& function, std::ostream& os)
{
    os << "void " << function.name << "(";
    const char* separator = "";
    const auto writeParameter = [&](const char* qualifier, const Parameter& parameter) {
        os << separator << qualifier;
        generator.genTypeKeyword(parameter.type, os);
        os << " " << parameter.name;
        separator = ", ";
    };
    for (const GraphFunction::Input& input : function.inputs)
        writeParameter("in ", input.parameter);
    for (const GraphFunction::Output& output : function.outputs)
        writeParameter("out ", output.parameter);
    os << "){\n";
    genFunctionBody(generator, function, os);
    os << "}\n";
}

// Each after the functions it calls; the modules of the types become calls
// from then on, through `functions`, which must outlive the generator's use.
void writeTypeFunctions(GlslGenerator& generator, const TypeFunctions& functions, std::ostream& os)
{
    generator.callTypeFunctions(functions);
    for (const UsedType& used : functions.getTypes()) {
        // The name is the document's, any bytes: only a comment shows it.
        os << "//Function of module type \"" << PrintableName{used.type->getName()} << "\"\n";
        writeFunction(generator, GraphFunction::ofType(*used.type, *functions.findName(*used.type), generator), os);
        os << "\n";
    }
}

} // namespace

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           Target target, Emission emission)
{
    const TargetTraits& traits = getTraits(target);
    const std::string library = getNoiseLibrary(traits.needsFloatSpelling);
    // Room for the whole text up front: the estimate errs on the large side,
    // and pages of the reserve that are never written cost no memory.
    const InliningEstimate estimate = InliningEstimate::of(positionInput, heightOutput, emission);
    TextBuffer text(traits.preamble.size() + library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(estimate.textSize, kMaxReserve)));
    // The classic locale whatever the process chose: a global locale with a
    // decimal comma or digit grouping must not reach the shader text.
    std::ostream os(&text);
    os.imbue(std::locale::classic());
    GlslGenerator generator(target);
    os << traits.preamble << library;

    // Drawn first, so that they are always numbered 0 and 1.
    const std::string position = "pos_" + generator.getUniqueId();
    const std::string height = "height_" + generator.getUniqueId();
    const GraphFunction heightFunction{std::move(functionName),
                                       {{{SignalType(2), position}, &positionInput}},
                                       {{{SignalType(1), "height"}, height, &heightOutput}}};

    optional<TypeFunctions> functions;
    if (emission == Emission::Functions) {
        functions.emplace(positionInput, heightOutput, std::string(kTypeFunctionPrefix));
        writeTypeFunctions(generator, *functions, os);
    }
    writeFunction(generator, heightFunction, os);
    return text.take();
}

} // namespace orv::glsl
