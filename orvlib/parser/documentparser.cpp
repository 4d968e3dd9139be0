#include "parser/documentparser.h"

#include "diagnostics.h"
#include "model/builtintype.h"
#include "model/moduletype.h"
#include "parser/jsonaccess.h"
#include "parser/jsonlocation.h"
#include "parser/moduletypeparser.h"
#include "parser/namesuggestion.h"
#include "parser/readcontext.h"
#include "printablename.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

namespace {

/// One element of "moduleTypes" in the dependency walk.
struct Node {
    int index = -1;
    /// Positions of the document types that this type's modules use, in
    /// module order, repeats kept.
    std::vector<int> dependencies;
    /// Set when the visit of this node begins; never cleared.
    bool temporaryMark = false;
    /// Set once this node's type has been handled, successfully or not.
    bool permanentMark = false;
};

using NodeAction = std::function<void(Node&)>;

// Every module owns one link per port of its type, so a short document in
// which many modules use a type of many ports would ask for more memory than a
// machine has. Beyond this many links in all the document is refused.
constexpr std::size_t kMaxModuleLinks = std::size_t(1) << 24;

std::size_t arraySize(const JsonValue* value)
{
    return value && value->IsArray() ? value->Size() : 0;
}

/// Depth-first post-order visit from `start`: calls `action` on every node
/// after the nodes it depends on. False when the walk meets a node that is on
/// its own path, after each node of that path, innermost first, wrote its
/// line. An explicit stack stands in for recursion: a chain of types each
/// using the next may be as long as the document.
bool visit(std::vector<Node>& nodes, Node& start, const NodeAction& action, DiagnosticSink& diagnostics)
{
    if (start.permanentMark) {
        return true;
    }
    if (start.temporaryMark) {
        return false;
    }
    struct Frame {
        Node* node;
        std::size_t nextDependency;
    };
    std::vector<Frame> path{{&start, 0}};
    start.temporaryMark = true;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.nextDependency == frame.node->dependencies.size()) {
            action(*frame.node);
            frame.node->permanentMark = true;
            path.pop_back();
            continue;
        }
        Node& dependency = nodes[static_cast<std::size_t>(frame.node->dependencies[frame.nextDependency++])];
        if (dependency.permanentMark) {
            continue;
        }
        if (dependency.temporaryMark) {
            for (auto onPath = path.rbegin(); onPath != path.rend(); ++onPath) {
                diagnostics.error(composeText("Error traversing topologically loop at ", onPath->node->index, "\n"),
                                  composeText("/moduleTypes/", onPath->node->index));
            }
            return false;
        }
        dependency.temporaryMark = true;
        path.push_back({&dependency, 0});
    }
    return true;
}

/// The hint for a module type name that no type bears: the closest name of
/// the catalogue or of the document's types.
std::string suggestType(const std::string& written, const JsonValue& array, const TypeManager& typeManager)
{
    NameSuggestion suggestion(written);
    for (const auto& builtin : typeManager.getBuiltinTypes()) {
        suggestion.offer(builtin->getName());
    }
    for (rapidjson::SizeType position = 0; position < array.Size(); ++position) {
        if (const optional<std::string_view> name = findStringView(array[position], "name")) {
            suggestion.offer(*name);
        }
    }
    return suggestion.getHint();
}

/// Fills each node's dependencies from the "type" members of its modules.
/// False, after its message, when a module names a type that is neither
/// built-in, nor a boundary type, nor a type of the document, or when the
/// modules would have too many links. Tells the context's lookup of each
/// later built-in that a type of the document hides.
bool scanDependencies(const JsonValue& array, ReadContext& context, std::vector<Node>& nodes)
{
    const TypeManager& typeManager = context.typeManager;
    DiagnosticSink& diagnostics = context.diagnostics;
    // A later type of the same name replaces the earlier one.
    std::unordered_map<std::string, int> positionsByName;
    for (rapidjson::SizeType position = 0; position < array.Size(); ++position) {
        if (const optional<std::string> name = findString(array[position], "name")) {
            positionsByName[*name] = static_cast<int>(position);
        }
    }
    std::size_t links = 0;
    for (rapidjson::SizeType position = 0; position < array.Size(); ++position) {
        Node& node = nodes[position];
        node.index = static_cast<int>(position);
        const JsonValue* modules = findMember(array[position], "modules");
        if (!modules || !modules->IsArray()) {
            continue;
        }
        for (rapidjson::SizeType module = 0; module < modules->Size(); ++module) {
            const optional<std::string> type = findString((*modules)[module], "type");
            if (!type) {
                continue;
            }
            const auto found = positionsByName.find(*type);
            const ModuleType* builtin = typeManager.getBuiltinType(*type);
            // A document type hides a later built-in of its name.
            if (builtin != nullptr && found != positionsByName.end() && builtin->getBuiltin() &&
                yieldsToUserType(*builtin->getBuiltin())) {
                context.types.hideBuiltin(*type);
                builtin = nullptr;
            }
            if (builtin != nullptr) {
                links += builtin->getInputs().size() + builtin->getOutputs().size();
            } else if (found != positionsByName.end()) {
                // A document type named "inputs" or "outputs" too: modules
                // resolve the name to it, so it counts like any other.
                node.dependencies.push_back(found->second);
                // At most one port per declaration; a failing type has none.
                const JsonValue& used = array[static_cast<rapidjson::SizeType>(found->second)];
                links += arraySize(findMember(used, "inputs")) + arraySize(findMember(used, "outputs"));
            } else if (*type != "inputs" && *type != "outputs") {
                // The boundary types are no registered types: the module's own
                // parse reports them.
                const std::string hint = context.hints ? suggestType(*type, array, typeManager) : "";
                diagnostics.error(withHint(composeText("Unknown module type: ", PrintableName{*type}, "\n"), hint),
                                  composeText("/moduleTypes/", position, "/modules/", module, "/type"));
                return false;
            }
            if (links > kMaxModuleLinks) {
                diagnostics.error(composeText("Document too large: its modules would have more than ",
                                              kMaxModuleLinks, " inputs and outputs\n"),
                                  composeText("/moduleTypes/", position, "/modules/", module));
                return false;
            }
        }
    }
    return true;
}

/// Parses and registers the types of "moduleTypes", each after the document
/// types it uses, and notes where each registered type stands in the array.
bool parseModuleTypeArray(const JsonValue& array, ReadContext& context,
                          std::unordered_map<const ModuleType*, int>& positions,
                          std::unordered_map<const ModuleType*, std::vector<unsigned>>& moduleOrders)
{
    const JsonLocation root;
    const JsonLocation arrayPlace(root, "moduleTypes");
    if (!array.IsArray()) {
        context.diagnostics.error("Tried to parse an array that wasn't an array.\n", arrayPlace.getPointer());
        return false;
    }
    std::vector<Node> nodes(array.Size());
    if (!scanDependencies(array, context, nodes)) {
        return false;
    }
    const NodeAction action = [&](Node& node) {
        const std::size_t registered = context.typeManager.getUserTypes().size();
        const auto position = static_cast<rapidjson::SizeType>(node.index);
        parseModuleType(array[position], JsonLocation(arrayPlace, position), node.index, context);
        if (context.typeManager.getUserTypes().size() > registered) {
            const ModuleType* type = context.typeManager.getUserTypes().back().get();
            positions[type] = node.index;
            if (!context.moduleOrder.empty()) {
                moduleOrders[type] = std::move(context.moduleOrder);
            }
        }
        context.moduleOrder.clear();
    };
    for (Node& node : nodes) {
        if (!visit(nodes, node, action, context.diagnostics)) {
            context.diagnostics.error("Error parsing module types\n", arrayPlace.getPointer());
            return false;
        }
    }
    return true;
}

/// The UTF-8 byte-order mark that some editors write at the start of a text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The length of the byte-order mark that `text` starts with: 3 or 0.
std::size_t byteOrderMarkLength(const std::string& text)
{
    return std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

/// Where in `text` the byte at `offset` is. A byte-order mark is no part of
/// the first line: its columns count from the byte after it, as an editor
/// shows them, while the offset is still that of the whole text.
TextPosition positionAt(const std::string& text, std::size_t offset)
{
    const std::size_t start = byteOrderMarkLength(text);
    TextPosition position;
    position.offset = offset;
    for (std::size_t index = start; index < offset && index < text.size(); ++index) {
        if (text[index] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

} // namespace

DocumentParser::DocumentParser(DiagnosticSink& diagnostics, bool hints) : m_diagnostics(diagnostics), m_hints(hints) {}

optional<std::unique_ptr<TypeManager>> DocumentParser::parseDocument(std::string text)
{
    m_typePositions.clear();
    m_moduleOrders.clear();
    m_primaryType = nullptr;
    m_typeCount = 0;
    // The iterative parser accepts the same documents as the recursive one,
    // at any nesting depth, without using the call stack.
    JsonDocument document;
    const std::size_t start = byteOrderMarkLength(text);
    rapidjson::StringStream stream(text.c_str() + start);
    document.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    // RapidJSON takes a NUL byte for the end of the text, and would ignore
    // whatever follows one: the value must end where the text does.
    const bool wholeText = !document.HasParseError() && start + stream.Tell() == text.size();
    if (!wholeText) {
        const std::size_t offset = start + (document.HasParseError() ? document.GetErrorOffset() : stream.Tell());
        m_diagnostics.report({Severity::Error, "Couldn't parse json document\n", nullopt, positionAt(text, offset)});
        return nullopt;
    }
    // The document holds copies of its strings: the text is no longer
    // needed, and it would only add to the memory that the model needs.
    std::string().swap(text);
    // This RapidJSON also accepts a scalar root, which no document has.
    if (!(document.IsObject() || document.IsArray())) {
        m_diagnostics.error("Couldn't parse json document\n");
        return nullopt;
    }
    const JsonValue* moduleTypes = findMember(document, "moduleTypes");
    if (isMissing(moduleTypes)) {
        m_diagnostics.error("moduleTypes not present in root of document\n");
        return nullopt;
    }
    auto typeManager = std::make_unique<TypeManager>();
    typeManager->initBuiltinTypes();
    ReadContext context{*typeManager, m_diagnostics};
    context.hints = m_hints;
    if (moduleTypes->IsArray()) {
        m_typeCount = moduleTypes->Size();
    }
    if (!parseModuleTypeArray(*moduleTypes, context, m_typePositions, m_moduleOrders)) {
        m_typePositions.clear();
        m_moduleOrders.clear();
        return nullopt;
    }
    for (const auto& [type, position] : m_typePositions) {
        if (position == 0)
            m_primaryType = type;
    }
    return optional<std::unique_ptr<TypeManager>>(std::move(typeManager));
}

const std::vector<unsigned>* DocumentParser::getModuleOrder(const ModuleType& type) const
{
    const auto found = m_moduleOrders.find(&type);
    return found == m_moduleOrders.end() ? nullptr : &found->second;
}

optional<int> DocumentParser::getTypePosition(const ModuleType& type) const
{
    const auto found = m_typePositions.find(&type);
    return found == m_typePositions.end() ? nullopt : optional<int>(found->second);
}

} // namespace orv
