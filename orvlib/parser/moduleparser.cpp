#include "parser/moduleparser.h"

#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/outputlink.h"
#include "model/typemanager.h"
#include "parser/jsonaccess.h"
#include "parser/sourcestring.h"
#include "printablename.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv {

namespace {

/// The float nearest to a JSON number, or nothing when that float is not
/// finite: "inf" is no GLSL literal.
optional<float> toFloat(const rapidjson::Value& number)
{
    // Doubles below FLT_MAX plus half its spacing still round to FLT_MAX; from
    // there on (the tie rounds to even) they round to infinity. Checking first
    // also keeps the conversion defined.
    const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    const double value = number.GetDouble();
    if (!(std::fabs(value) < limit)) {
        return nullopt;
    }
    return static_cast<float>(value);
}

bool linkInput(InputLink& input, const std::string& moduleName, const std::string& source, Graph& graph)
{
    const auto parts = parseSourceString(source);
    if (!parts) {
        std::cerr << "Couldn't parse input string\n";
        return false;
    }
    Module* sourceModule = graph.getModule(parts->first);
    if (!sourceModule) {
        std::cerr << "No module named \"" << PrintableName{parts->first} << "\" in graph\n";
        return false;
    }
    OutputLink* output = sourceModule->getOutput(parts->second);
    if (!output) {
        std::cerr << "No output named \"" << PrintableName{parts->second} << "\" in module \""
                  << PrintableName{sourceModule->getName()} << "\"\n";
        return false;
    }
    // Ends of different widths stay unlinked: the input keeps its value, which
    // the document's author would hardly expect, so it is said.
    if (!input.getModuleInput().getSignalType().isConvertibleTo(output->getModuleOutput().getSignalType())) {
        std::cerr << "Warning: Input \"" << PrintableName{input.getModuleInput().getName()} << "\" of module \""
                  << PrintableName{moduleName} << "\" is not linked to \"" << PrintableName{source}
                  << "\": their numbers of components differ\n";
        return true;
    }
    input.link(*output);
    return true;
}

bool setArrayValue(InputLink& input, const std::string& inputName, const rapidjson::Value& array)
{
    if (array.Size() != input.getModuleInput().getSignalType().getDimensionality()) {
        std::cerr << "Wrong dimensionality for input " << PrintableName{inputName} << "\n";
        return false;
    }
    std::vector<float> components;
    for (rapidjson::SizeType index = 0; index < array.Size(); ++index) {
        const rapidjson::Value& element = array[index];
        if (!element.IsNumber()) {
            std::cerr << "Array member is not a number";
            return false;
        }
        const optional<float> component = toFloat(element);
        if (!component) {
            std::cerr << "Value out of range for input " << PrintableName{inputName} << "\n";
            return false;
        }
        components.push_back(*component);
    }
    input.setUnlinkedValue(SignalValue(std::move(components)));
    return true;
}

bool applyInput(Module& module, const std::string& inputName, const rapidjson::Value& value, Graph& graph)
{
    InputLink* input = module.getInput(inputName);
    if (!input) {
        std::cerr << "ModuleType \"" << PrintableName{module.getName()} << "\" has no input named \""
                  << PrintableName{inputName} << "\"\n";
        return false;
    }
    if (value.IsString()) {
        return linkInput(*input, module.getName(), toString(value), graph);
    }
    if (value.IsArray()) {
        return setArrayValue(*input, inputName, value);
    }
    if (value.IsNumber() && input->getModuleInput().getSignalType().getDimensionality() == 1) {
        const optional<float> number = toFloat(value);
        if (!number) {
            std::cerr << "Value out of range for input " << PrintableName{inputName} << "\n";
            return false;
        }
        input->setUnlinkedValue(SignalValue(*number));
        return true;
    }
    std::cerr << "Unexpected type value for input value " << PrintableName{inputName} << "\n";
    return false;
}

} // namespace

bool parseModule(const rapidjson::Value& object, TypeManager& typeManager, Graph& graph)
{
    const optional<std::string> name = findString(object, "name");
    if (!name) {
        return false;
    }
    const optional<std::string> typeName = findString(object, "type");
    if (!typeName) {
        return false;
    }
    const ModuleType* type = typeManager.getType(*typeName);
    if (!type) {
        std::cerr << "Unknown type: " << PrintableName{*typeName} << std::endl;
        return false;
    }
    auto module = std::make_unique<Module>(*type, *name, "");

    const rapidjson::Value* inputs = findMember(object, "inputs");
    if (!isMissing(inputs)) {
        if (!inputs->IsObject()) {
            std::cerr << "Invalid input\n";
            return false;
        }
        for (auto member = inputs->MemberBegin(); member != inputs->MemberEnd(); ++member) {
            if (!applyInput(*module, toString(member->name), member->value, graph)) {
                return false;
            }
        }
    }
    graph.addModule(std::move(module));
    return true;
}

} // namespace orv
