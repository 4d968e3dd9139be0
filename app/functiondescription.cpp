#include "functiondescription.h"

#include "codegen/floatliteral.h"
#include "jsontext.h"
#include "orv.h"
#include "msl/crosscompiler.h"
#include "spirv/computeshader.h"

#include <ostream>
#include <string>
#include <vector>

namespace orv {

namespace {

const char* glslTypeOf(unsigned components)
{
    static const char* const kTypes[] = {"float", "vec2", "vec3", "vec4"};
    return components >= 1 && components <= 4 ? kTypes[components - 1] : "float";
}

std::string spellNumbers(const std::vector<float>& numbers, const char* separator)
{
    std::string text;
    for (std::size_t index = 0; index < numbers.size(); ++index)
        text += (index ? separator : "") + std::string(FloatLiteral(numbers[index]).getText());
    return text;
}

// "void NAME(in T a, ..., out T b, ...", and `last` if any.
void writeSignature(const FunctionDescription& function, const std::string& name, const char* last,
                    std::ostream& os)
{
    os << "void " << name << "(";
    const char* separator = "";
    for (const PortDescription& input : function.inputs) {
        os << separator << "in " << glslTypeOf(input.components) << " " << input.name;
        separator = ", ";
    }
    for (const PortDescription& output : function.outputs) {
        os << separator << "out " << glslTypeOf(output.components) << " " << output.name;
        separator = ", ";
    }
    if (last)
        os << separator << last;
    os << ")\n";
}

void writeText(const FunctionDescription& function, std::ostream& os)
{
    writeSignature(function, function.name, nullptr, os);
    if (!function.gradientName.empty())
        writeSignature(function, function.gradientName, "out vec2 gradient", os);
    for (const PortDescription& input : function.inputs)
        os << "  " << input.name << " defaults to " << spellNumbers(input.defaultValue, ", ") << "\n";
    os << "defines:";
    for (const std::string& name : function.definedNames)
        os << " " << name;
    os << "\n";
}

void writeParameters(const std::vector<PortDescription>& ports, const char* direction, const char*& separator,
                     std::ostream& os)
{
    for (const PortDescription& port : ports) {
        os << separator << "{\"name\": " << jsonString(port.name) << ", \"direction\": \"" << direction
           << "\", \"type\": \"" << glslTypeOf(port.components) << "\", \"components\": " << port.components;
        if (std::string(direction) == "in")
            os << ", \"default\": [" << spellNumbers(port.defaultValue, ", ") << "]";
        os << "}";
        separator = ",\n    ";
    }
}

void writeComputeInterfaceJson(std::ostream& os)
{
    namespace interface = spirv::interface;
    os << "  \"computeShader\": {\n    \"entryPoint\": \"main\",\n    \"localSize\": [" << interface::kLocalSizeX
       << ", " << interface::kLocalSizeY << ", 1],\n    \"heights\": {\"set\": " << interface::kHeightSet
       << ", \"binding\": " << interface::kHeightBinding
       << ", \"type\": \"float[]\", \"order\": \"row * columns + column, rows from the lowest y\"},\n"
       << "    \"pushConstants\": {\"size\": " << interface::kPushConstantSize << ", \"members\": [\n"
       << "      {\"name\": \"origin\", \"type\": \"vec2\", \"offset\": " << interface::kOriginOffset << "},\n"
       << "      {\"name\": \"spacing\", \"type\": \"vec2\", \"offset\": " << interface::kSpacingOffset << "},\n"
       << "      {\"name\": \"size\", \"type\": \"uvec2\", \"offset\": " << interface::kSizeOffset << "}]},\n"
       << "    \"position\": \"origin + spacing * vec2(column, row)\",\n"
       << "    \"metal\": {\"kernel\": \"main0\", \"gridBuffer\": " << msl::kGridBufferIndex
       << ", \"heightBuffer\": " << msl::kHeightBufferIndex << "}\n  },\n";
}

void writeJson(const FunctionDescription& function, std::ostream& os, bool computeShader)
{
    os << "{\n";
    if (computeShader)
        writeComputeInterfaceJson(os);
    os << "  \"name\": " << jsonString(function.name) << ",\n";
    // The gradient function takes the same parameters and `out vec2 gradient`.
    if (!function.gradientName.empty())
        os << "  \"gradientName\": " << jsonString(function.gradientName) << ",\n";
    os << "  \"parameters\": [\n    ";
    const char* separator = "";
    writeParameters(function.inputs, "in", separator, os);
    writeParameters(function.outputs, "out", separator, os);
    os << "\n  ],\n  \"definedNames\": [";
    separator = "";
    for (const std::string& name : function.definedNames) {
        os << separator << jsonString(name);
        separator = ", ";
    }
    os << "]\n}\n";
}

} // namespace

void writeFunctionDescription(const FunctionDescription& function, std::ostream& os, bool json, bool computeShader)
{
    if (json) {
        writeJson(function, os, computeShader);
        return;
    }
    if (computeShader)
        os << spirv::describeInterface() << "  in Metal: kernel main0, the push constants at [[buffer("
           << msl::kGridBufferIndex << ")]], the heights at [[buffer(" << msl::kHeightBufferIndex << ")]]\n"
           << "calls:\n";
    writeText(function, os);
}

} // namespace orv
