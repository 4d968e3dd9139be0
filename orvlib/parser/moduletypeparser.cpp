#include "parser/moduletypeparser.h"

#include "diagnostics.h"
#include "model/graph.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/jsonaccess.h"
#include "parser/jsonlocation.h"
#include "parser/modulelinks.h"
#include "parser/moduleparser.h"
#include "parser/namesuggestion.h"
#include "parser/readcontext.h"
#include "parser/sourcestring.h"
#include "parser/unknownmembers.h"
#include "printablename.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// Reports the two texts of a bad signal type; the second has no line end and
/// runs on into the closing line.
bool signalTypeError(const char* reason, const std::string& pointer, DiagnosticSink& diagnostics)
{
    diagnostics.error(reason, pointer);
    diagnostics.error("Error parsing signal type", pointer);
    return false;
}

/// With hints, warns of the members of a port object that are not read.
void checkPortMembers(const JsonValue& port, const JsonLocation& where, const char* kind, const char* contentKey,
                      const ModuleType& type, ReadContext& context)
{
    if (!context.hints) {
        return;
    }
    warnOfUnknownMembers(port, where, {"name", contentKey, "description"}, [&] {
        const optional<std::string_view> name = findStringView(port, "name");
        return composeText(name ? composeText(kind, " \"", PrintableName{*name}, "\"") : std::string(kind),
                           " of module type \"", PrintableName{type.getName()}, "\"");
    }, context.diagnostics);
}

bool declareInput(const JsonValue& input, const JsonLocation& where, ModuleType& type, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    checkPortMembers(input, where, "input", "type", type, context);
    const optional<std::string> name = findString(input, "name");
    if (!name) {
        diagnostics.error("Input missing required field \"name\"\n", where.getPointer());
        return false;
    }
    const std::string typePointer = JsonLocation(where, "type").getPointer();
    const optional<std::string> signalType = findString(input, "type");
    if (!signalType) {
        return signalTypeError("Signal type is not a string\n", typePointer, diagnostics);
    }
    const optional<unsigned> dimensionality = parseSignalType(*signalType);
    if (!dimensionality) {
        return signalTypeError("Couldn't parse signal type\n", typePointer, diagnostics);
    }
    // A repeated name is not added, and not reported.
    type.addInput(*name, SignalType(*dimensionality));
    return true;
}

bool exportOutput(const std::string& name, const std::string& source, const std::string& pointer, ModuleType& type,
                  ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    const auto parts = parseSourceString(source);
    if (!parts) {
        const std::string hint = context.hints ? ": expected \"MODULE.PORT\"" : "";
        diagnostics.error(withHint(composeText("Couldn't parse source string: ", PrintableName{source}, "\n"), hint),
                          pointer);
        return false;
    }
    const Graph& graph = *type.getGraph();
    Module* module = type.getGraph()->getModule(parts->first);
    if (!module) {
        NameSuggestion suggestion(parts->first);
        if (context.hints) {
            for (unsigned index = 0; index < graph.getModuleCount(); ++index) {
                suggestion.offer(graph.getModule(index)->getName());
            }
        }
        diagnostics.error(withHint(composeText("Couldn't find the output node for: ", PrintableName{source}, "\n"),
                                   suggestion.getHint()),
                          pointer);
        return false;
    }
    OutputLink* link = module->getOutput(parts->second);
    if (!link) {
        NameSuggestion suggestion(parts->second);
        if (context.hints) {
            for (const auto& output : module->getType().getOutputs()) {
                suggestion.offer(output->getName());
            }
        }
        diagnostics.error(withHint(composeText("Couldn't find an output named: ", PrintableName{parts->second}, "\n"),
                                   suggestion.getHint()),
                          pointer);
        return false;
    }
    // Fed from the boundary module "outputs", that module would feed itself:
    // a cycle that code generation would never leave.
    const bool feedsItself = module->getType().getKind() == ModuleType::Kind::GraphOutputs;
    if (feedsItself || !type.exportInternalOutput(*link, name)) {
        diagnostics.error(composeText("Error exporting output: ", PrintableName{parts->second}, "\n"), pointer);
        return false;
    }
    return true;
}

bool declareOutput(const JsonValue& output, const JsonLocation& where, ModuleType& type, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    checkPortMembers(output, where, "output", "source", type, context);
    const optional<std::string> name = findString(output, "name");
    const JsonValue* source = findMember(output, "source");
    if (!name || !source || !(source->IsString() || source->IsArray())) {
        diagnostics.error("Missing required field name or source\n", where.getPointer());
        return false;
    }
    const std::string sourcePointer = JsonLocation(where, "source").getPointer();
    if (source->IsString()) {
        return exportOutput(*name, toString(*source), sourcePointer, type, context);
    }
    diagnostics.warning("TODO: implement parsing of constant outputs of module types.\n", sourcePointer);
    const rapidjson::SizeType dimensionality = source->Size();
    if (dimensionality < 1 || dimensionality > 4) {
        return signalTypeError("Couldn't parse signal type\n", sourcePointer, diagnostics);
    }
    // A repeated name is not added, and not reported.
    type.addOutput(*name, SignalType(dimensionality));
    return true;
}

/// Calls `parse` on each element of the optional array member `name` of
/// `object` with the element's place; false at the first element that fails,
/// or when the member is neither missing nor an array.
template <typename Parse>
bool parseEach(const JsonValue& object, const JsonLocation& where, const char* name,
               const char* notArrayMessage, DiagnosticSink& diagnostics, Parse parse)
{
    const JsonValue* array = findMember(object, name);
    if (isMissing(array)) {
        return true;
    }
    const JsonLocation arrayPlace(where, name);
    if (!array->IsArray()) {
        diagnostics.error(notArrayMessage, arrayPlace.getPointer());
        return false;
    }
    for (rapidjson::SizeType index = 0; index < array->Size(); ++index) {
        if (!parse((*array)[index], JsonLocation(arrayPlace, index))) {
            return false;
        }
    }
    return true;
}

/// Builds the modules of the optional "modules" array into the graph of
/// `type`, each after the modules it links to, and keeps their order in the
/// context when it is not the array's.
bool buildModules(const JsonValue& object, const JsonLocation& where, ReadContext& context, ModuleType& type)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    context.moduleOrder.clear();
    const JsonValue* array = findMember(object, "modules");
    if (isMissing(array)) {
        return true;
    }
    const JsonLocation arrayPlace(where, "modules");
    if (!array->IsArray()) {
        diagnostics.error("modules is not an array\n", arrayPlace.getPointer());
        return false;
    }
    Graph& graph = *type.getGraph();
    const ModuleLinks links(*array, graph);
    if (context.hints) {
        links.warnOfTakenNames(arrayPlace, type.getName(), diagnostics);
    }
    const optional<std::vector<rapidjson::SizeType>> order = links.order(arrayPlace, diagnostics);
    if (!order) {
        return false;
    }
    const ModuleLinks* outer = std::exchange(context.modules, &links);
    bool built = true;
    for (const rapidjson::SizeType position : *order) {
        const JsonLocation place(arrayPlace, position);
        if (!parseModule((*array)[position], place, context, graph)) {
            diagnostics.error("Couldn't parse Module\n", place.getPointer());
            built = false;
            break;
        }
    }
    context.modules = outer;
    // A permutation of the positions: the array's order when sorted.
    if (built && !std::is_sorted(order->begin(), order->end())) {
        context.moduleOrder.assign(order->begin(), order->end());
    }
    return built;
}

/// Declares the inputs, builds the graph and exports the outputs of `type`.
bool buildModuleType(const JsonValue& object, const JsonLocation& where, ReadContext& context,
                     ModuleType& type)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    using Place = const JsonLocation&;
    return parseEach(object, where, "inputs", "inputs is not an array\n", diagnostics,
                     [&](const JsonValue& input, Place place) {
                         return declareInput(input, place, type, context);
                     }) &&
           buildModules(object, where, context, type) &&
           parseEach(object, where, "outputs", "outputs is not an array\n", diagnostics,
                     [&](const JsonValue& output, Place place) {
                         return declareOutput(output, place, type, context);
                     });
}

} // namespace

void parseModuleType(const JsonValue& object, const JsonLocation& where, int position, ReadContext& context)
{
    DiagnosticSink& diagnostics = context.diagnostics;
    const std::string closing = composeText("Error parsing module type ", position, "\n");
    const optional<std::string> name = findString(object, "name");
    if (!name) {
        diagnostics.error("Module missing required field \"name\"\n", where.getPointer());
        diagnostics.error(closing, where.getPointer());
        return;
    }
    if (context.hints) {
        warnOfUnknownMembers(object, where, {"name", "description", "inputs", "outputs", "modules"}, [&name] {
            return composeText("module type \"", PrintableName{*name}, "\"");
        }, diagnostics);
    }
    const optional<std::string> description = findString(object, "description");
    auto type = std::make_unique<ModuleType>(*name, description ? *description : std::string());
    if (!buildModuleType(object, where, context, *type)) {
        type.reset();
        diagnostics.error(closing, where.getPointer());
        return;
    }
    const std::string namePointer = JsonLocation(where, "name").getPointer();
    PlacingSink atName(diagnostics, namePointer);
    if (!context.typeManager.addUserType(std::move(type), atName)) {
        diagnostics.error("Couldn't add type to typeManager.\n", namePointer);
    }
}

} // namespace orv
