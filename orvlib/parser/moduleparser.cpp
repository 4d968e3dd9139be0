/*
 * Turns the JSON description of one module into a Module and adds it to a graph. parseModule
 * resolves the name and type, then sends each member of "inputs" through applyInput, which chooses
 * by JSON kind: a string becomes a link, an array or a number becomes a constant. Links are looked
 * up in the graph as it stands, so a module must be parsed after the modules it links to. The
 * first failure stops the work and travels back as false, while the new module joins the graph
 * only once its last input has been accepted.
 */
#include "parser/moduleparser.h"

#include "diagnostics.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "model/typemanager.h"
#include "parser/jsonaccess.h"
#include "parser/jsonlocation.h"
#include "parser/modulelinks.h"
#include "parser/namesuggestion.h"
#include "parser/readcontext.h"
#include "parser/sourcestring.h"
#include "parser/unknownmembers.h"
#include "printablename.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace orv {

namespace {

/// The float nearest to a JSON number, or nothing when that float is not
/// finite: "inf" is no GLSL literal.
optional<float> toFloat(const JsonValue& number)
{
    // Doubles below FLT_MAX plus half its spacing still round to FLT_MAX; from
    // there on (the tie rounds to even) they round to infinity. Checking first
    // also keeps the conversion defined.
    const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    const double value = number.GetDouble();
    // FLT_MAX is 2^128 - 2^104, so the limit is 2^128 - 2^103, which a double holds exactly. 1e39
    // and -1e39 give nothing, 3.4e38 is kept. The comparison is negated so that a NaN, which
    // compares false with everything, is refused too.
    if (!(std::fabs(value) < limit)) {
        return nullopt;
    }
    return static_cast<float>(value);
}

/// One member of a module's "inputs": its input, the JSON value and its place.
struct InputSetting {
    // References and views only: a setting serves one applyInput call and must not outlive the
    // loop step in parseModule that made it.
    Module& module;
    InputLink& input;
    std::string_view inputName;
    const JsonValue& value;
    const JsonLocation& where;
};

/// Whether `text` is a number in quotes: a slip for the number.
bool isNumberText(std::string_view text)
{
#ifdef ORV_NO_FLOAT_CHARCONV
    // Without floating-point from_chars (Emscripten's C++ library), strtod
    // with what it takes beyond from_chars refused: leading space, a plus
    // sign, hexadecimal.
    const std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
    // Demanding a digit or a dot here also refuses "inf" and "nan", which strtod would read.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.') ||
        digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")
        return false;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* stop = nullptr;
    const double value = std::strtod(copy.c_str(), &stop);
    return stop == copy.c_str() + copy.size() && std::isfinite(value);
#else
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "0.5" passes, while "0.5f" leaves `stop` at the "f". A
    // number too large for a double, such as "1e999", comes back with an error code and is
    // refused.
    return !text.empty() && error == std::errc() && stop == end && std::isfinite(value);
#endif
}

/// What a value for `input` may be, for a message: "a number", "an array of
/// 3 numbers", and a link.
std::string describeAcceptedValues(const InputLink& input)
{
    const unsigned components = input.getModuleInput().getSignalType().getDimensionality();
    return composeText(components == 1 ? std::string("a number") : composeText("an array of ", components, " numbers"),
                       " or a link \"MODULE.PORT\"");
}

// Works for input and output lists alike, as it needs only pointers to things with a name. The
// result is empty when no port name is close enough, and withHint then leaves the message as it
// was.
template <typename Ports>
std::string suggestPort(std::string_view written, const Ports& ports)
{
    NameSuggestion suggestion(written);
    for (const auto& port : ports)
        suggestion.offer(port->getName());
    return suggestion.getHint();
}

// Resolves the text in three steps, each with its own message: split into module and port, find
// the module in the graph, find the output on that module. False means that one of these failed.
bool linkInput(const InputSetting& setting, std::string_view source, Graph& graph, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    // Made only for a message: a document links most of its inputs.
    const auto pointer = [&setting] { return setting.where.getPointer(); };
    const auto parts = parseSourceString(source);
    if (!parts) {
        std::string text = "Couldn't parse input string\n";
        if (context.hints)
            text = composeText("Couldn't parse input string \"", PrintableName{source}, "\": ",
                               isNumberText(source) ? "a number is written without quotes"
                                                    : "expected \"MODULE.PORT\" or a number",
                               "\n");
        diagnostics.error(std::move(text), pointer());
        return false;
    }
    Module* sourceModule = graph.getModule(parts->first);
    if (!sourceModule) {
        std::string hint;
        // A quoted "0.5" has the shape of MODULE.PORT, so it can pass the split and fail here as a
        // module "0". The number check therefore stands in both places, and here it goes before
        // any name suggestion.
        if (context.hints && isNumberText(source)) {
            hint = ": a number is written without quotes";
        } else if (context.hints && context.modules) {
            // Names come from the type's whole module list, not from the graph, which holds only
            // what has been built so far. Without such a list no name is suggested.
            NameSuggestion suggestion(parts->first);
            context.modules->forEachName([&suggestion](std::string_view name) { suggestion.offer(name); });
            hint = suggestion.getHint();
        }
        diagnostics.error(
            withHint(composeText("No module named \"", PrintableName{parts->first}, "\" in graph\n"), hint),
            pointer());
        return false;
    }
    OutputLink* output = sourceModule->getOutput(parts->second);
    if (!output) {
        const std::string hint = context.hints ? suggestPort(parts->second, sourceModule->getType().getOutputs()) : "";
        diagnostics.error(withHint(composeText("No output named \"", PrintableName{parts->second}, "\" in module \"",
                                               PrintableName{sourceModule->getName()}, "\"\n"),
                                   hint),
                          pointer());
        return false;
    }
    // Ends of different widths stay unlinked: the input keeps its value, which
    // the document's author would hardly expect, so it is said.
    if (!setting.input.getModuleInput().getSignalType().isConvertibleTo(output->getModuleOutput().getSignalType())) {
        diagnostics.warning(composeText("Warning: Input \"", PrintableName{setting.inputName}, "\" of module \"",
                                        PrintableName{setting.module.getName()}, "\" is not linked to \"",
                                        PrintableName{source}, "\": their numbers of components differ\n"),
                            pointer());
        // Not a failure: the module is still built, and parseModule goes on to its next input.
        return true;
    }
    setting.input.link(*output);
    return true;
}

// Sets a constant from an array that must have exactly as many elements as the input has
// components; nothing is padded or cut. The input is touched only after every element has passed,
// so a bad element leaves its value unchanged.
bool setArrayValue(const InputSetting& setting, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    const JsonValue& array = setting.value;
    const unsigned width = setting.input.getModuleInput().getSignalType().getDimensionality();
    if (array.Size() != width) {
        const std::string hint =
            context.hints ? composeText(": it takes ", width, width == 1 ? " number" : " numbers", ", not ", array.Size())
                          : "";
        diagnostics.error(
            withHint(composeText("Wrong dimensionality for input ", PrintableName{setting.inputName}, "\n"), hint),
            setting.where.getPointer());
        return false;
    }
    std::vector<float> components;
    for (rapidjson::SizeType index = 0; index < array.Size(); ++index) {
        const JsonValue& element = array[index];
        // Extends the array's place by the index, so that a message points at the offending
        // element and not at the whole array.
        const JsonLocation elementPlace(setting.where, index);
        if (!element.IsNumber()) {
            diagnostics.error("Array member is not a number", elementPlace.getPointer());
            return false;
        }
        const optional<float> component = toFloat(element);
        if (!component) {
            diagnostics.error(composeText("Value out of range for input ", PrintableName{setting.inputName}, "\n"),
                              elementPlace.getPointer());
            return false;
        }
        components.push_back(*component);
    }
    setting.input.setUnlinkedValue(SignalValue(std::move(components)));
    return true;
}

// Dispatches on the JSON kind of the value. What no branch takes (an object, a boolean, a null, or
// a single number for a wider input) ends in the error at the bottom.
bool applyInput(const InputSetting& setting, Graph& graph, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    const JsonValue& value = setting.value;
    if (value.IsString()) {
        return linkInput(setting, toStringView(value), graph, context);
    }
    // Tested before the width matters, so an input of one component accepts [0.5] as well as 0.5.
    if (value.IsArray()) {
        return setArrayValue(setting, context);
    }
    // A single number is not spread over several components: 1.0 for an input of three falls
    // through to the error, whose hint asks for an array of 3 numbers.
    if (value.IsNumber() && setting.input.getModuleInput().getSignalType().getDimensionality() == 1) {
        const optional<float> number = toFloat(value);
        if (!number) {
            diagnostics.error(composeText("Value out of range for input ", PrintableName{setting.inputName}, "\n"),
                              setting.where.getPointer());
            return false;
        }
        setting.input.setUnlinkedValue(SignalValue(*number));
        return true;
    }
    const std::string hint = context.hints ? ": it takes " + describeAcceptedValues(setting.input) : "";
    diagnostics.error(
        withHint(composeText("Unexpected type value for input value ", PrintableName{setting.inputName}, "\n"), hint),
        setting.where.getPointer());
    return false;
}

} // namespace

bool parseModule(const JsonValue& object, const JsonLocation& where, ReadContext& context, Graph& graph)
{
    const optional<std::string_view> name = findStringView(object, "name");
    // Runs before the name is required, so a module without a name still gets its warnings, under
    // the wording "a module".
    if (context.hints) {
        warnOfUnknownMembers(object, where, {"name", "type", "description", "inputs"}, [&name] {
            return name ? composeText("module \"", PrintableName{*name}, "\"") : std::string("a module");
        }, context.diagnostics);
    }
    if (!name) {
        // No message of its own, here or for a missing type: buildModules reports the module's
        // place whenever this function returns false.
        return false;
    }
    const optional<std::string_view> typeName = findStringView(object, "type");
    if (!typeName) {
        return false;
    }
    const ModuleType* type = context.types.find(*typeName);
    if (!type) {
        context.diagnostics.error(composeText("Unknown type: ", PrintableName{*typeName}, "\n"),
                                  JsonLocation(where, "type").getPointer());
        return false;
    }
    // Owned here until addModule, so each early return below destroys the half-configured module
    // and the graph never holds it.
    auto module = std::make_unique<Module>(*type, std::string(*name), "");

    const JsonValue* inputs = findMember(object, "inputs");
    // "inputs" is optional; a module without it is added with its inputs as the constructor left
    // them.
    if (!isMissing(inputs)) {
        const JsonLocation inputsPlace(where, "inputs");
        if (!inputs->IsObject()) {
            context.diagnostics.error("Invalid input\n", inputsPlace.getPointer());
            return false;
        }
        // Inputs are applied in document order. Should a key occur twice, each occurrence is
        // applied in its turn.
        for (auto member = inputs->MemberBegin(); member != inputs->MemberEnd(); ++member) {
            const std::string_view inputName = toStringView(member->name);
            const JsonLocation inputPlace(inputsPlace, inputName);
            InputLink* input = module->getInput(inputName);
            if (!input) {
                const std::string hint = context.hints ? suggestPort(inputName, type->getInputs()) : "";
                context.diagnostics.error(
                    withHint(composeText("ModuleType \"", PrintableName{module->getName()}, "\" has no input named \"",
                                         PrintableName{inputName}, "\"\n"),
                             hint),
                    inputPlace.getPointer());
                return false;
            }
            if (!applyInput({*module, *input, inputName, member->value, inputPlace}, graph, context)) {
                return false;
            }
        }
    }
    // Comes last because ownership passes to the graph here. Until this point the module cannot be
    // found by name, so none of its own inputs can be linked to it.
    graph.addModule(std::move(module));
    return true;
}

} // namespace orv
