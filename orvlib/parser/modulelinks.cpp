/*
 * Resolves the links between the modules of one JSON array by name, puts each module after those
 * it links to, and reports cycles and names that are already taken. The constructor does the
 * shared work once: it enters module names in a hash table, notes the taken ones and finds out
 * whether a link goes forward. The const methods build on these results and go back to the array
 * by position, so the array must stay alive and unchanged while the object is used.
 */
#include "parser/modulelinks.h"

#include "diagnostics.h"
#include "model/graph.h"
#include "model/module.h"
#include "parser/jsonaccess.h"
#include "parser/jsonlocation.h"
#include "parser/sourcestring.h"
#include "printablename.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

namespace orv {

namespace {

/// The "inputs" object of a module, when it is one.
const JsonValue* findInputs(const JsonValue& module)
{
    const JsonValue* inputs = findMember(module, "inputs");
    return inputs && inputs->IsObject() ? inputs : nullptr;
}

// Marks an empty slot of the name table. Even an array of the greatest size has no element at this
// position.
constexpr rapidjson::SizeType kNoPosition = ~rapidjson::SizeType(0);

// A longer cycle is named by its first links only: the message stays a line.
constexpr std::size_t kNamedCycleLinks = 8;

// Expects at least one name, in link order: each module links to the next and the last to the
// first. For a and b the text ends in "a links to b and b links to a".
std::string describeCycle(const std::vector<std::string_view>& names)
{
    if (names.size() == 1)
        return composeText("Error: Module \"", PrintableName{names[0]}, "\" forms a cycle: it links to itself\n");
    std::string text;
    if (names.size() <= kNamedCycleLinks) {
        text = "Error: Modules ";
        for (std::size_t index = 0; index < names.size(); ++index) {
            const char* separator = index == 0 ? "" : index + 1 == names.size() ? " and " : ", ";
            text += composeText(separator, "\"", PrintableName{names[index]}, "\"");
        }
        text += " form a cycle: ";
    } else {
        text = composeText("Error: ", names.size(), " modules form a cycle: ");
    }
    const std::size_t links = std::min(names.size(), kNamedCycleLinks);
    for (std::size_t index = 0; index < links; ++index) {
        // Compared with the full count, not with `links`: a list cut at 8 of 9 names gets commas
        // only, since " and so on" follows it.
        const char* separator = index == 0 ? "" : index + 1 == names.size() ? " and " : ", ";
        text += composeText(separator, PrintableName{names[index]}, " links to ",
                            PrintableName{names[(index + 1) % names.size()]});
    }
    if (links < names.size())
        text += composeText(" and so on, until one links back to ", PrintableName{names[0]});
    return text + "\n";
}

} // namespace

ModuleLinks::ModuleLinks(const JsonValue& modules, const Graph& boundary)
    : m_modules(modules), m_names(modules.Size())
{
    // Needed before the scan below, where both the links and the names are checked against the
    // boundary names.
    for (unsigned index = 0; index < boundary.getModuleCount(); ++index)
        m_boundaryNames.push_back(boundary.getModule(index)->getName());
    // A power of two, so that a mask can replace the modulo, and at least twice the module count,
    // so that a probe meets an empty slot and ends. Five modules get 16 slots.
    std::size_t slots = 2;
    while (slots < 2 * std::size_t(m_modules.Size()))
        slots *= 2;
    m_firstPositions.assign(slots, kNoPosition);
    // A link to a name that no module before it bears goes to a later module
    // or to none: which, the table knows only at the end.
    std::vector<std::string_view> unresolved;
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        const JsonValue& module = m_modules[position];
        if (const JsonValue* inputs = findInputs(module)) {
            for (auto member = inputs->MemberBegin(); member != inputs->MemberEnd(); ++member) {
                if (!member->value.IsString())
                    continue;
                const auto parts = parseSourceString(toStringView(member->value));
                // A name already in the table keeps its position, as a later module of that name
                // does not replace it, so such a link goes backward for good.
                if (parts && !isBoundaryName(parts->first) && !findFirst(parts->first))
                    unresolved.push_back(parts->first);
            }
        }
        // After its links, so that a link to itself is a link forward.
        if (const optional<std::string_view> name = findStringView(module, "name"))
            enterName(*name, position);
    }
    m_linksForward = std::any_of(unresolved.begin(), unresolved.end(),
                                 [this](std::string_view name) { return findFirst(name).has_value(); });
}

bool ModuleLinks::isBoundaryName(std::string_view name) const
{
    return std::find(m_boundaryNames.begin(), m_boundaryNames.end(), name) != m_boundaryNames.end();
}

// A boundary name stays out of the table, so findFirst yields nothing for it and a link to it
// never affects the order. Among modules of one name the first keeps the slot.
void ModuleLinks::enterName(std::string_view name, rapidjson::SizeType position)
{
    if (isBoundaryName(name)) {
        m_takenNames.push_back(position);
        return;
    }
    m_names[position] = name;
    const std::size_t mask = m_firstPositions.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(name) & mask;
    while (m_firstPositions[slot] != kNoPosition) {
        if (m_names[m_firstPositions[slot]] == name) {
            m_takenNames.push_back(position);
            return;
        }
        slot = (slot + 1) & mask;
    }
    m_firstPositions[slot] = position;
}

// During the constructor's scan this sees just the modules entered so far, which is how a link
// forward is told from one backward. It must probe in the same sequence as enterName.
optional<rapidjson::SizeType> ModuleLinks::findFirst(std::string_view name) const
{
    const std::size_t mask = m_firstPositions.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(name) & mask; m_firstPositions[slot] != kNoPosition;
         slot = (slot + 1) & mask) {
        if (m_names[m_firstPositions[slot]] == name)
            return m_firstPositions[slot];
    }
    return nullopt;
}

// Only the module part of the source counts here. Empty for a value that is no string or does not
// parse, for a boundary name and for a name that no module bears.
optional<rapidjson::SizeType> ModuleLinks::findLinked(const JsonValue& source) const
{
    if (!source.IsString())
        return nullopt;
    const auto parts = parseSourceString(toStringView(source));
    return parts ? findFirst(parts->first) : nullopt;
}

// Returns array positions, or nothing after reporting the first cycle found. If module 0 links to
// 2 and module 1 to 0, the result is 2, 0, 1.
optional<std::vector<rapidjson::SizeType>> ModuleLinks::order(const JsonLocation& where,
                                                              DiagnosticSink& diagnostics) const
{
    std::vector<rapidjson::SizeType> order;
    order.reserve(m_modules.Size());
    // With each link going backward the array's order already fits, and no cycle can exist: one
    // needs a link forward or to itself.
    if (!m_linksForward) {
        for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position)
            order.push_back(position);
        return order;
    }
    // Depth first from each module in the array's order, a module placed
    // after the modules it links to; an explicit stack, as a chain of links
    // may be as long as the array.
    enum class State : unsigned char { Unseen, OnPath, Placed };
    // OnPath holds while the module has a frame in `path`, so a link to such a module closes a
    // cycle.
    std::vector<State> states(m_modules.Size(), State::Unseen);
    struct Frame {
        rapidjson::SizeType module;
        // Found once: a module object may have any number of members.
        const JsonValue* inputs;
        rapidjson::SizeType nextInput;
    };
    std::vector<Frame> path;
    for (rapidjson::SizeType root = 0; root < m_modules.Size(); ++root) {
        if (states[root] != State::Unseen)
            continue;
        path.push_back({root, findInputs(m_modules[root]), 0});
        states[root] = State::OnPath;
        while (!path.empty()) {
            // The push_back at the end of the loop may move the frames, so nextInput is advanced
            // before it and `frame` is not used after it.
            Frame& frame = path.back();
            const JsonValue* inputs = frame.inputs;
            if (!inputs || frame.nextInput == inputs->MemberCount()) {
                states[frame.module] = State::Placed;
                order.push_back(frame.module);
                path.pop_back();
                continue;
            }
            const optional<rapidjson::SizeType> linked =
                findLinked((inputs->MemberBegin() + frame.nextInput++)->value);
            if (!linked || states[*linked] == State::Placed)
                continue;
            if (states[*linked] == State::OnPath) {
                // The cycle is the tail of the path; the frames before it merely lead there. With
                // 0, 3, 1 on the path and 1 linking to 3, it is 3, 1, told as 1, 3.
                auto start = std::find_if(path.begin(), path.end(),
                                          [&](const Frame& onPath) { return onPath.module == *linked; });
                std::vector<rapidjson::SizeType> cycle;
                for (; start != path.end(); ++start)
                    cycle.push_back(start->module);
                // Told from the module that the array lists first.
                std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                std::vector<std::string_view> names;
                // A module on a cycle is linked to, so it was found through the table and its
                // entry in m_names is set.
                for (const rapidjson::SizeType module : cycle)
                    names.push_back(m_names[module]);
                diagnostics.error(describeCycle(names), JsonLocation(where, cycle.front()).getPointer());
                return nullopt;
            }
            states[*linked] = State::OnPath;
            path.push_back({*linked, findInputs(m_modules[*linked]), 0});
        }
    }
    return order;
}

void ModuleLinks::warnOfTakenNames(const JsonLocation& where, std::string_view typeName,
                                   DiagnosticSink& diagnostics) const
{
    for (const rapidjson::SizeType position : m_takenNames) {
        // The constructor enters only modules whose name is a string, so the value is present.
        // Three modules of one name give two warnings, at the second and the third.
        const std::string_view name = *findStringView(m_modules[position], "name");
        const JsonLocation modulePlace(where, position);
        const JsonLocation namePlace(modulePlace, "name");
        if (isBoundaryName(name)) {
            diagnostics.warning(composeText("Warning: Module name \"", PrintableName{name}, "\" of module type \"",
                                            PrintableName{typeName}, "\" is taken by its boundary module: links to \"",
                                            PrintableName{name}, ".PORT\" reach that one\n"),
                                namePlace.getPointer());
        } else {
            diagnostics.warning(composeText("Warning: Module name \"", PrintableName{name},
                                            "\" is used twice in module type \"", PrintableName{typeName},
                                            "\": links reach the first module of that name\n"),
                                namePlace.getPointer());
        }
    }
}

// Visits the boundary names first, then the modules' names in array order, repeats included. The
// names are read from the array because m_names lacks those that a boundary module took.
void ModuleLinks::forEachName(const std::function<void(std::string_view)>& visit) const
{
    for (const std::string_view name : m_boundaryNames)
        visit(name);
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        if (const optional<std::string_view> name = findStringView(m_modules[position], "name"))
            visit(*name);
    }
}

} // namespace orv
