#include "functiondescription.h"

#include "codegen/floatliteral.h"
#include "jsontext.h"
#include "orv.h"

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

void writeJson(const FunctionDescription& function, std::ostream& os)
{
    os << "{\n  \"name\": " << jsonString(function.name) << ",\n";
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

void writeFunctionDescription(const FunctionDescription& function, std::ostream& os, bool json)
{
    if (json)
        writeJson(function, os);
    else
        writeText(function, os);
}

} // namespace orv
