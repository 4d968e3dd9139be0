#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include <rapidjson/fwd.h>

namespace orv {

class TypeManager;

/// Builds the composite type that `object` describes and registers it with
/// `typeManager`. On failure the messages go to standard error, ended by one
/// naming `position` (the type's place in "moduleTypes"), and nothing is
/// registered.
void parseModuleType(const rapidjson::Value& object, TypeManager& typeManager, int position);

} // namespace orv
