#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include "parser/jsondocument.h"

namespace orv {

class JsonLocation;
struct ReadContext;

/// Builds the composite type that `object` (at `where`) describes and
/// registers it with the context's type manager. On failure the messages are
/// reported, ended by one naming `position` (the type's place in
/// "moduleTypes"), and nothing is registered.
void parseModuleType(const JsonValue& object, const JsonLocation& where, int position, ReadContext& context);

} // namespace orv
