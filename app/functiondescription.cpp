/*
 * Turns a FunctionDescription into text or JSON on a stream. writeFunctionDescription picks the
 * form: writeJson builds one object, while writeText prints signatures, input defaults and defined
 * names. Both forms take their type names from typeOf and their numbers from spellNumbers, so they
 * agree on the spelling for a language. An empty gradientName means that there is no gradient
 * function, and every gradient part of the output hangs on that test. Nothing is kept between
 * calls; the pieces are written straight to the stream in order, so the order of the calls is the
 * layout of the result.
 */
#include "functiondescription.h"

#include "codegen/floatliteral.h"
#include "jsontext.h"
#include "orv.h"
#include "msl/crosscompiler.h"
#include "spirv/computeshader.h"
#include "target.h"

#include <ostream>
#include <string>
#include <vector>

namespace orv {

namespace {

// The type of a parameter of 1 to 4 components, in the language of the
// function's text: the compute shaders call the GLSL function.
const char* typeOf(Language language, unsigned components)
{
    static const char* const kGlsl[] = {"float", "vec2", "vec3", "vec4"};
    static const char* const kHlsl[] = {"float", "float2", "float3", "float4"};
    static const char* const kWgsl[] = {"f32", "vec2<f32>", "vec3<f32>", "vec4<f32>"};
    // The tables start at one component, so 3 components give index 2, "vec3" in GLSL. A count
    // outside 1 to 4 falls back to index 0, the scalar type, which keeps the lookup inside the
    // arrays.
    const unsigned index = components >= 1 && components <= 4 ? components - 1 : 0;
    switch (language) {
    case Language::Hlsl:
        return kHlsl[index];
    case Language::Wgsl:
        return kWgsl[index];
    case Language::Glsl:
    // These three leave the switch for the GLSL table; naming them instead of using a default lets
    // a compiler warn when a new Language has no case.
    case Language::Spirv:
    case Language::Msl:
        break;
    }
    return kGlsl[index];
}

// Joins the numbers with the separator between them, none before the first or after the last. An
// empty vector gives an empty string, which becomes "[]" in the JSON.
std::string spellNumbers(const std::vector<float>& numbers, const char* separator)
{
    std::string text;
    for (std::size_t index = 0; index < numbers.size(); ++index)
        text += (index ? separator : "") + std::string(FloatLiteral(numbers[index]).getText());
    return text;
}

// "void NAME(in T a, ..., out T b, ...", and `last` if any; in WGSL "fn
// NAME(a: T, ..., b: ptr<function, T>, ...)".
void writeSignature(const FunctionDescription& function, const std::string& name, const char* last,
                    Language language, std::ostream& os)
{
    const bool wgsl = language == Language::Wgsl;
    os << (wgsl ? "fn " : "void ") << name << "(";
    // Empty until the first parameter is written, then a comma. Inputs, outputs and `last` share
    // it, so the list is well formed even when one of the groups is empty. In GLSL, a
    // one-component input x and a three-component output c give "(in float x, out vec3 c)".
    const char* separator = "";
    for (const PortDescription& input : function.inputs) {
        if (wgsl)
            os << separator << input.name << ": " << typeOf(language, input.components);
        else
            os << separator << "in " << typeOf(language, input.components) << " " << input.name;
        separator = ", ";
    }
    for (const PortDescription& output : function.outputs) {
        if (wgsl)
            os << separator << output.name << ": ptr<function, " << typeOf(language, output.components) << ">";
        else
            os << separator << "out " << typeOf(language, output.components) << " " << output.name;
        separator = ", ";
    }
    if (last)
        os << separator << last;
    os << ")\n";
}

// True for the targets whose output is a whole compute shader: they get the buffer interface
// described as well, and their function signatures are spelled in GLSL.
bool isComputeShader(Language language)
{
    return language == Language::Spirv || language == Language::Msl;
}

void writeText(const FunctionDescription& function, Language language, std::ostream& os)
{
    // A compute shader with the gradient calls the gradient function alone.
    if (!isComputeShader(language) || function.gradientName.empty())
        writeSignature(function, function.name, nullptr, language, os);
    if (!function.gradientName.empty()) {
        // WGSL has no out parameters, so the result goes through a pointer, as for the other
        // outputs. The string must outlive the call below, which receives only its c_str().
        const std::string gradient = language == Language::Wgsl
                                         ? std::string("gradient: ptr<function, vec2<f32>>")
                                         : std::string("out ") + typeOf(language, 2) + " gradient";
        writeSignature(function, function.gradientName, gradient.c_str(), language, os);
    }
    for (const PortDescription& input : function.inputs)
        os << "  " << input.name << " defaults to " << spellNumbers(input.defaultValue, ", ") << "\n";
    os << "defines:";
    for (const std::string& name : function.definedNames)
        os << " " << name;
    os << "\n";
}

// Writes one JSON object per port. The separator is a reference to the caller's pointer, so a
// second call continues the same array: the outputs get a comma before them only if an input was
// written.
void writeParameters(const std::vector<PortDescription>& ports, const char* direction, Language language,
                     const char*& separator, std::ostream& os)
{
    for (const PortDescription& port : ports) {
        os << separator << "{\"name\": " << jsonString(port.name) << ", \"direction\": \"" << direction
           << "\", \"type\": \"" << typeOf(language, port.components) << "\", \"components\": " << port.components;
        // The conversion to std::string compares the characters; comparing the two pointers would
        // depend on where the literals are stored. Outputs have no "default" member.
        if (std::string(direction) == "in")
            os << ", \"default\": [" << spellNumbers(port.defaultValue, ", ") << "]";
        os << "}";
        separator = ",\n    ";
    }
}

// Writes the "computeShader" member with a comma after it, so the caller must write another member
// next. The numbers come from the constants in spirv::interface and msl, so the description
// follows any change made there.
void writeComputeInterfaceJson(std::ostream& os, bool gradients)
{
    namespace interface = spirv::interface;
    os << "  \"computeShader\": {\n    \"entryPoint\": \"main\",\n    \"localSize\": [" << interface::kLocalSizeX
       << ", " << interface::kLocalSizeY << ", 1],\n    \"heights\": {\"set\": " << interface::kHeightSet
       << ", \"binding\": " << interface::kHeightBinding
       << ", \"type\": \"float[]\", \"order\": \"row * columns + column, rows from the lowest y\"},\n";
    if (gradients)
        os << "    \"gradients\": {\"set\": " << interface::kGradientSet << ", \"binding\": "
           << interface::kGradientBinding
           << ", \"type\": \"vec2[]\", \"order\": \"row * columns + column, rows from the lowest y\"},\n";
    os << "    \"pushConstants\": {\"size\": " << interface::kPushConstantSize << ", \"members\": [\n"
       << "      {\"name\": \"origin\", \"type\": \"vec2\", \"offset\": " << interface::kOriginOffset << "},\n"
       << "      {\"name\": \"spacing\", \"type\": \"vec2\", \"offset\": " << interface::kSpacingOffset << "},\n"
       << "      {\"name\": \"size\", \"type\": \"uvec2\", \"offset\": " << interface::kSizeOffset << "}]},\n"
       << "    \"position\": \"origin + spacing * vec2(column, row)\",\n"
       << "    \"metal\": {\"kernel\": \"main0\", \"gridBuffer\": " << msl::kGridBufferIndex
       << ", \"heightBuffer\": " << msl::kHeightBufferIndex;
    if (gradients)
        os << ", \"gradientBuffer\": " << msl::kGradientBufferIndex;
    os << "}\n  },\n";
}

void writeJson(const FunctionDescription& function, std::ostream& os, Language language)
{
    os << "{\n";
    // Has to come before "name", which is always written and so completes the comma that the
    // interface leaves behind.
    if (isComputeShader(language))
        writeComputeInterfaceJson(os, !function.gradientName.empty());
    os << "  \"name\": " << jsonString(function.name) << ",\n";
    // The gradient function takes the same parameters and `out vec2 gradient`
    // (float2 in HLSL, in WGSL `gradient: ptr<function, vec2<f32>>`).
    if (!function.gradientName.empty())
        os << "  \"gradientName\": " << jsonString(function.gradientName) << ",\n";
    os << "  \"parameters\": [\n    ";
    // Shared by both calls below, so inputs and outputs form a single array, inputs first.
    const char* separator = "";
    writeParameters(function.inputs, "in", language, separator, os);
    writeParameters(function.outputs, "out", language, separator, os);
    os << "\n  ],\n  \"definedNames\": [";
    // Starts afresh for the new array; without this its first name would follow a stray comma.
    separator = "";
    for (const std::string& name : function.definedNames) {
        os << separator << jsonString(name);
        separator = ", ";
    }
    os << "]\n}\n";
}

} // namespace

void writeFunctionDescription(const FunctionDescription& function, std::ostream& os, bool json, Language language)
{
    if (json) {
        writeJson(function, os, language);
        return;
    }
#ifdef ORV_COMPUTE_SHADERS
    // Only the text form needs spirv::describeInterface, hence the build condition around this
    // block; the JSON form uses the interface constants alone and has returned by now.
    if (isComputeShader(language)) {
        const bool gradients = !function.gradientName.empty();
        os << spirv::describeInterface(gradients ? spirv::Outputs::HeightsAndGradients : spirv::Outputs::Heights)
           << "  in Metal: kernel main0, the push constants at [[buffer(" << msl::kGridBufferIndex
           << ")]], the heights at [[buffer(" << msl::kHeightBufferIndex << ")]]";
        if (gradients)
            os << ", the gradients at [[buffer(" << msl::kGradientBufferIndex << ")]]";
        // Introduces the signature that writeText prints next: the gradient function's if there is
        // one, otherwise the plain function's.
        os << "\ncalls:\n";
    }
#endif
    writeText(function, language, os);
}

} // namespace orv
