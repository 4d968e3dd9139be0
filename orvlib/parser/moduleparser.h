#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include <rapidjson/fwd.h>

namespace orv {

class Graph;
class TypeManager;

/// Creates the module that `object` describes, sets or links its inputs, and
/// appends it to `graph`. False, with the module destroyed, when the module
/// cannot be built; the message (if any) is written to standard error and the
/// caller adds its own line.
bool parseModule(const rapidjson::Value& object, TypeManager& typeManager, Graph& graph);

} // namespace orv
