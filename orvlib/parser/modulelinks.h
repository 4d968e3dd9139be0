#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include "optional.h"

#include "parser/jsondocument.h"

#include <functional>
#include <string_view>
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
    /// One pass over the modules and their inputs.
    ModuleLinks(const JsonValue& modules, const Graph& boundary);

    /// The positions of the modules in the order they are built: each after
    /// the modules its inputs link to, and otherwise in the array's order, so
    /// that an array in which every module follows those it links to keeps
    /// its order. Nothing, after a message naming the modules of the cycle in
    /// order (at the first of them in the array), when links form one.
    optional<std::vector<rapidjson::SizeType>> order(const JsonLocation& where, DiagnosticSink& diagnostics) const;

    /// Warns of each module whose name an earlier module or a boundary module
    /// bears already, at its "name": links reach the first.
    void warnOfTakenNames(const JsonLocation& where, std::string_view typeName, DiagnosticSink& diagnostics) const;

    /// Calls `visit` with the name of every module, the boundary modules'
    /// first, then in the array's order.
    void forEachName(const std::function<void(std::string_view)>& visit) const;

private:
    /// The position of the first module bearing `name`, boundary names left
    /// out.
    optional<rapidjson::SizeType> findFirst(std::string_view name) const;
    /// The position of the module that a link to `source` ("MODULE.PORT")
    /// reaches, when it is one of the array's.
    optional<rapidjson::SizeType> findLinked(const JsonValue& source) const;
    bool isBoundaryName(std::string_view name) const;
    /// Enters the module at `position` under `name`, unless an earlier one
    /// bears it.
    void enterName(std::string_view name, rapidjson::SizeType position);

    const JsonValue& m_modules;
    /// The names of the boundary modules.
    std::vector<std::string_view> m_boundaryNames;
    /// Per module, its name; empty for a module without one.
    std::vector<std::string_view> m_names;
    /// Per name, the position of the first module that bears it, in an open
    /// table (linear probing, a power of two in size, at most half full):
    /// a few bytes per module, as a document may have millions of them.
    std::vector<rapidjson::SizeType> m_firstPositions;
    /// The modules whose names a boundary module or an earlier module bears,
    /// in the array's order.
    std::vector<rapidjson::SizeType> m_takenNames;
    /// Whether some module links to itself or to one after it.
    bool m_linksForward = false;
};

} // namespace orv
