#include "parser/moduletypeparser.h"

#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/jsonaccess.h"
#include "parser/moduleparser.h"
#include "parser/sourcestring.h"
#include "printablename.h"

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace orv {

namespace {

bool isFormatSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The dimensionality that a signal type text such as "2f" gives: its leading
/// decimal integer, after optional white space and sign, read as a "%d"
/// conversion would (the rest of the text is not examined). Nothing when there
/// is no integer or it lies outside 1 to 4, the widths the model carries.
optional<unsigned> parseSignalType(const std::string& text)
{
    std::size_t position = 0;
    while (position < text.size() && isFormatSpace(text[position])) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    if (position == text.size() || !isDigit(text[position])) {
        return nullopt;
    }
    // Accumulation stops once the value is out of range, so any number of
    // digits is read without overflow.
    unsigned value = 0;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        if (value <= 4) {
            value = value * 10 + static_cast<unsigned>(text[position] - '0');
        }
    }
    if (negative || value < 1 || value > 4) {
        return nullopt;
    }
    return value;
}

/// Writes the two texts of a bad signal type; the second has no line end and
/// runs on into the closing line.
bool signalTypeError(const char* reason)
{
    std::cerr << reason << "Error parsing signal type";
    return false;
}

bool declareInput(const rapidjson::Value& input, ModuleType& type)
{
    const optional<std::string> name = findString(input, "name");
    if (!name) {
        std::cerr << "Input missing required field \"name\"\n";
        return false;
    }
    const optional<std::string> signalType = findString(input, "type");
    if (!signalType) {
        return signalTypeError("Signal type is not a string\n");
    }
    const optional<unsigned> dimensionality = parseSignalType(*signalType);
    if (!dimensionality) {
        return signalTypeError("Couldn't parse signal type\n");
    }
    // A repeated name is not added, and not reported.
    type.addInput(*name, SignalType(*dimensionality));
    return true;
}

bool exportOutput(const std::string& name, const std::string& source, ModuleType& type)
{
    const auto parts = parseSourceString(source);
    if (!parts) {
        std::cerr << "Couldn't parse source string: " << PrintableName{source} << "\n";
        return false;
    }
    Module* module = type.getGraph()->getModule(parts->first);
    if (!module) {
        std::cerr << "Couldn't find the output node for: " << PrintableName{source} << "\n";
        return false;
    }
    OutputLink* link = module->getOutput(parts->second);
    if (!link) {
        std::cerr << "Couldn't find an output named: " << PrintableName{parts->second} << "\n";
        return false;
    }
    // Fed from the boundary module "outputs", that module would feed itself:
    // a cycle that code generation would never leave.
    const bool feedsItself = module->getType().getKind() == ModuleType::Kind::GraphOutputs;
    if (feedsItself || !type.exportInternalOutput(*link, name)) {
        std::cerr << "Error exporting output: " << PrintableName{parts->second} << "\n";
        return false;
    }
    return true;
}

bool declareOutput(const rapidjson::Value& output, ModuleType& type)
{
    const optional<std::string> name = findString(output, "name");
    const rapidjson::Value* source = findMember(output, "source");
    if (!name || !source || !(source->IsString() || source->IsArray())) {
        std::cerr << "Missing required field name or source\n";
        return false;
    }
    if (source->IsString()) {
        return exportOutput(*name, toString(*source), type);
    }
    std::cerr << "TODO: implement parsing of constant outputs of module types.\n";
    const rapidjson::SizeType dimensionality = source->Size();
    if (dimensionality < 1 || dimensionality > 4) {
        return signalTypeError("Couldn't parse signal type\n");
    }
    // A repeated name is not added, and not reported.
    type.addOutput(*name, SignalType(dimensionality));
    return true;
}

/// Calls `parse` on each element of the optional array member `name` of
/// `object`; false at the first element that fails, or when the member is
/// neither missing nor an array.
template <typename Parse>
bool parseEach(const rapidjson::Value& object, const char* name, const char* notArrayMessage, Parse parse)
{
    const rapidjson::Value* array = findMember(object, name);
    if (isMissing(array)) {
        return true;
    }
    if (!array->IsArray()) {
        std::cerr << notArrayMessage;
        return false;
    }
    for (rapidjson::SizeType index = 0; index < array->Size(); ++index) {
        if (!parse((*array)[index])) {
            return false;
        }
    }
    return true;
}

/// Declares the inputs, builds the graph and exports the outputs of `type`.
bool buildModuleType(const rapidjson::Value& object, TypeManager& typeManager, ModuleType& type)
{
    return parseEach(object, "inputs", "inputs is not an array\n",
                     [&](const rapidjson::Value& input) { return declareInput(input, type); }) &&
           parseEach(object, "modules", "modules is not an array\n",
                     [&](const rapidjson::Value& module) {
                         if (!parseModule(module, typeManager, *type.getGraph())) {
                             std::cerr << "Couldn't parse Module\n";
                             return false;
                         }
                         return true;
                     }) &&
           parseEach(object, "outputs", "outputs is not an array\n",
                     [&](const rapidjson::Value& output) { return declareOutput(output, type); });
}

} // namespace

void parseModuleType(const rapidjson::Value& object, TypeManager& typeManager, int position)
{
    const optional<std::string> name = findString(object, "name");
    if (!name) {
        std::cerr << "Module missing required field \"name\"\n";
        std::cerr << "Error parsing module type " << position << "\n";
        return;
    }
    const optional<std::string> description = findString(object, "description");
    auto type = std::make_unique<ModuleType>(*name, description ? *description : std::string());
    if (!buildModuleType(object, typeManager, *type)) {
        type.reset();
        std::cerr << "Error parsing module type " << position << "\n";
        return;
    }
    if (!typeManager.addUserType(std::move(type))) {
        std::cerr << "Couldn't add type to typeManager.\n";
    }
}

} // namespace orv
