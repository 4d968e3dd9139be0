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
#include <string>

namespace orv {

namespace {

/// The "inputs" object of a module, when it is one.
const JsonValue* findInputs(const JsonValue& module)
{
    const JsonValue* inputs = findMember(module, "inputs");
    return inputs && inputs->IsObject() ? inputs : nullptr;
}

// A longer cycle is named by its first links only: the message stays a line.
constexpr std::size_t kNamedCycleLinks = 8;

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
        const char* separator = index == 0 ? "" : index + 1 == names.size() ? " and " : ", ";
        text += composeText(separator, PrintableName{names[index]}, " links to ",
                            PrintableName{names[(index + 1) % names.size()]});
    }
    if (links < names.size())
        text += composeText(" and so on, until one links back to ", PrintableName{names[0]});
    return text + "\n";
}

} // namespace

ModuleLinks::ModuleLinks(const JsonValue& modules, const Graph& boundary) : m_modules(modules), m_boundary(boundary), m_boundaryModules(static_cast<unsigned>(boundary.getModuleCount()))
{
    m_firstPositions.reserve(m_modules.Size());
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        const optional<std::string_view> name = findStringView(m_modules[position], "name");
        if (name && !m_boundary.getModule(*name))
            m_firstPositions.emplace(*name, position);
    }
}

optional<rapidjson::SizeType> ModuleLinks::findLinked(const JsonValue& source) const
{
    if (!source.IsString())
        return nullopt;
    const auto parts = parseSourceString(toStringView(source));
    if (!parts)
        return nullopt;
    const auto found = m_firstPositions.find(parts->first);
    return found == m_firstPositions.end() ? nullopt : optional<rapidjson::SizeType>(found->second);
}

bool ModuleLinks::linksForward() const
{
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        const JsonValue* inputs = findInputs(m_modules[position]);
        if (!inputs)
            continue;
        for (auto member = inputs->MemberBegin(); member != inputs->MemberEnd(); ++member) {
            const optional<rapidjson::SizeType> linked = findLinked(member->value);
            if (linked && *linked >= position)
                return true;
        }
    }
    return false;
}

optional<std::vector<rapidjson::SizeType>> ModuleLinks::order(const JsonLocation& where,
                                                              DiagnosticSink& diagnostics) const
{
    std::vector<rapidjson::SizeType> order;
    order.reserve(m_modules.Size());
    if (!linksForward()) {
        for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position)
            order.push_back(position);
        return order;
    }
    // Depth first from each module in the array's order, a module placed
    // after the modules it links to; an explicit stack, as a chain of links
    // may be as long as the array.
    enum class State : unsigned char { Unseen, OnPath, Placed };
    std::vector<State> states(m_modules.Size(), State::Unseen);
    struct Frame {
        rapidjson::SizeType module;
        rapidjson::SizeType nextInput;
    };
    std::vector<Frame> path;
    for (rapidjson::SizeType root = 0; root < m_modules.Size(); ++root) {
        if (states[root] != State::Unseen)
            continue;
        path.push_back({root, 0});
        states[root] = State::OnPath;
        while (!path.empty()) {
            Frame& frame = path.back();
            const JsonValue* inputs = findInputs(m_modules[frame.module]);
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
                auto start = std::find_if(path.begin(), path.end(),
                                          [&](const Frame& onPath) { return onPath.module == *linked; });
                std::vector<rapidjson::SizeType> cycle;
                for (; start != path.end(); ++start)
                    cycle.push_back(start->module);
                // Told from the module that the array lists first.
                std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                std::vector<std::string_view> names;
                for (const rapidjson::SizeType module : cycle)
                    names.push_back(*findStringView(m_modules[module], "name"));
                diagnostics.error(describeCycle(names), JsonLocation(where, cycle.front()).getPointer());
                return nullopt;
            }
            states[*linked] = State::OnPath;
            path.push_back({*linked, 0});
        }
    }
    return order;
}

void ModuleLinks::warnOfTakenNames(const JsonLocation& where, std::string_view typeName,
                                   DiagnosticSink& diagnostics) const
{
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        const optional<std::string_view> name = findStringView(m_modules[position], "name");
        if (!name)
            continue;
        const JsonLocation modulePlace(where, position);
        const JsonLocation namePlace(modulePlace, "name");
        if (m_boundary.getModule(*name)) {
            diagnostics.warning(composeText("Warning: Module name \"", PrintableName{*name}, "\" of module type \"",
                                            PrintableName{typeName}, "\" is taken by its boundary module: links to \"",
                                            PrintableName{*name}, ".PORT\" reach that one\n"),
                                namePlace.getPointer());
        } else if (m_firstPositions.at(*name) != position) {
            diagnostics.warning(composeText("Warning: Module name \"", PrintableName{*name},
                                            "\" is used twice in module type \"", PrintableName{typeName},
                                            "\": links reach the first module of that name\n"),
                                namePlace.getPointer());
        }
    }
}

void ModuleLinks::forEachName(const std::function<void(std::string_view)>& visit) const
{
    for (unsigned index = 0; index < m_boundaryModules; ++index)
        visit(m_boundary.getModule(index)->getName());
    for (rapidjson::SizeType position = 0; position < m_modules.Size(); ++position) {
        if (const optional<std::string_view> name = findStringView(m_modules[position], "name"))
            visit(*name);
    }
}

} // namespace orv
