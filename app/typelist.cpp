/*
 * Prints the catalogue of built-in module types as aligned text or as JSON. writeBuiltinTypeList
 * creates the types for the call and gives them to writeText or writeJson, which walk them in the
 * same order and draw ports, examples and targets from the same sources. A property added to one
 * form therefore has to be added to the other by hand. Both spell floats through FloatLiteral, so
 * a default reads the same in each.
 */
#include "typelist.h"

#include "codegen/floatliteral.h"
#include "model/builtintype.h"
#include "model/builtintypes.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/signalvalue.h"
#include "jsontext.h"
#include "orv.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

namespace {

using Types = std::vector<std::unique_ptr<ModuleType>>;

// A default as a document writes it: a number, or an array of numbers.
std::string documentSpelling(const SignalValue& value)
{
    const std::vector<float>& components = value.getComponents();
    // A single component stands bare, without brackets; two or more become a list such as "[0,
    // 1]".
    if (components.size() == 1)
        return std::string(FloatLiteral(components[0]).getText());
    std::string text = "[";
    for (std::size_t index = 0; index < components.size(); ++index)
        text += (index ? ", " : "") + std::string(FloatLiteral(components[index]).getText());
    return text + "]";
}

/// The catalogue row's example of a built-in; empty for none.
std::string_view exampleOf(const ModuleType& type)
{
    // A type that is no built-in gives an empty view, which both writers take as the sign to leave
    // the example out.
    const optional<BuiltinType> builtin = type.getBuiltin();
    return builtin ? getBuiltinDefinition(*builtin).example : "";
}

std::string componentsOf(const SignalType& type)
{
    // Two components give "2f", the notation documents use for a port's type.
    return std::to_string(type.getDimensionality()) + "f";
}

// Every built-in has every target: each back end's table of bodies is checked
// complete when it is compiled.
void writeText(const Types& types, std::ostream& os)
{
    for (const auto& type : types) {
        os << type->getName() << ": " << type->getDescription() << "\n";
        // One width for the inputs and outputs of a type, so that their columns line up; it starts
        // again for the next type.
        std::size_t width = 0;
        for (const auto& input : type->getInputs())
            width = std::max(width, input->getName().size());
        for (const auto& output : type->getOutputs())
            width = std::max(width, output->getName().size());
        // The subtraction cannot wrap below zero, since width is the largest size among these same
        // names. With "pos" and "octaves" the width is 7, and "pos" gets four spaces.
        const auto pad = [width](const std::string& name) { return name + std::string(width - name.size(), ' '); };
        for (const auto& input : type->getInputs())
            os << "    input  " << pad(input->getName()) << "  " << componentsOf(input->getSignalType())
               << "  default " << documentSpelling(input->getDefaultValue()) << "\n";
        for (const auto& output : type->getOutputs())
            os << "    output " << pad(output->getName()) << "  " << componentsOf(output->getSignalType()) << "\n";
        if (const std::string_view example = exampleOf(*type); !example.empty())
            os << "    example: " << example << "\n";
        os << "    targets: " << listShaderTargetNames() << "\n";
        os << "\n";
    }
}


// RapidJSON 1.1's pretty writer quotes raw numbers, and its doubles would show
// each float's binary expansion: the few lines are written here.
void writeJson(const Types& types, std::ostream& os)
{
    os << "{\n  \"version\": " << jsonString(std::string(getVersion())) << ",\n  \"moduleTypes\": [";
    // Written before each item and changed after the first, so no comma trails the last one, which
    // JSON forbids.
    const char* typeSeparator = "\n";
    for (const auto& type : types) {
        os << typeSeparator << "    {\"name\": " << jsonString(type->getName())
           << ", \"description\": " << jsonString(type->getDescription());
        if (const std::string_view example = exampleOf(*type); !example.empty())
            os << ", \"example\": " << jsonString(std::string(example));
        os << ", \"targets\": [";
        const std::string targets = listShaderTargetNames();
        // Splits the list at ", ". For "a, b", the first pass ends at 1 and writes "a"; the next
        // starts at 3, finds no separator, and min() turns npos into the size, 4, giving "b". Then
        // start is 6 and the loop ends. A non-zero start also tells that a comma is due.
        for (std::size_t start = 0, end = 0; start < targets.size(); start = end + 2) {
            end = std::min(targets.find(", ", start), targets.size());
            os << (start ? ", " : "") << jsonString(targets.substr(start, end - start));
        }
        os << "]";
        os << ",\n      \"inputs\": [";
        const char* separator = "";
        for (const auto& input : type->getInputs()) {
            os << separator << "{\"name\": " << jsonString(input->getName())
               << ", \"components\": " << input->getSignalType().getDimensionality() << ", \"default\": [";
            // The default is an array here even for one component, unlike in the text, so that a
            // program reads a single shape.
            const char* componentSeparator = "";
            for (const float component : input->getDefaultValue().getComponents()) {
                os << componentSeparator << FloatLiteral(component).getText();
                componentSeparator = ", ";
            }
            os << "]}";
            // The spaces put each further input under the first one; outputs stay on one line.
            separator = ",\n                  ";
        }
        os << "],\n      \"outputs\": [";
        separator = "";
        for (const auto& output : type->getOutputs()) {
            os << separator << "{\"name\": " << jsonString(output->getName())
               << ", \"components\": " << output->getSignalType().getDimensionality() << "}";
            separator = ", ";
        }
        os << "]}";
        typeSeparator = ",\n";
    }
    os << "\n  ]\n}\n";
}

} // namespace

void writeBuiltinTypeList(std::ostream& os, bool json)
{
    // Owns the types through unique_ptr, so they have to live until the writer returns.
    const Types types = createBuiltinTypes();
    if (json)
        writeJson(types, os);
    else
        writeText(types, os);
}

} // namespace orv
