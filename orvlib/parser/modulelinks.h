#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include "optional.h"

#include "parser/jsondocument.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

class DiagnosticSink;
class Graph;
class JsonLocation;

/// The names of a type's modules and the links between them, read from its
/// "modules" array before any module is built, so that a module may link to
/// one listed after it.
class ModuleLinks {
public:
    /// `modules` is the array; `boundary` is the type's graph while it holds
    /// only its boundary modules, whose names links reach before any module's.
    ModuleLinks(const JsonValue& modules, const Graph& boundary);

    /// The positions of the modules in the order they are built: each after
    /// the modules its inputs link to, and otherwise in the array's order, so
    /// that an array in which every module follows those it links to keeps
    /// its order. Nothing, after a message naming the modules of the cycle in
    /// order (at the first of them in the array), when links form one.
    optional<std::vector<rapidjson::SizeType>> order(const JsonLocation& where, DiagnosticSink& diagnostics) const;

    /// Warns of each module whose name an earlier module or a boundary module
    /// bears already, at its "name": links reach the first. Before any module
    /// is built.
    void warnOfTakenNames(const JsonLocation& where, std::string_view typeName, DiagnosticSink& diagnostics) const;

    /// Calls `visit` with the name of every module, the boundary modules'
    /// first, then in the array's order.
    void forEachName(const std::function<void(std::string_view)>& visit) const;

private:
    /// The position of the module that a link to `source` ("MODULE.PORT")
    /// reaches, when it is one of the array's.
    optional<rapidjson::SizeType> findLinked(const JsonValue& source) const;
    /// Whether some module links to itself or to one after it.
    bool linksForward() const;

    const JsonValue& m_modules;
    const Graph& m_boundary;
    /// The graph's modules when this was made: the boundary modules.
    unsigned m_boundaryModules;
    /// Per name, the first module that bears it; boundary names left out.
    std::unordered_map<std::string_view, rapidjson::SizeType> m_firstPositions;
};

} // namespace orv
