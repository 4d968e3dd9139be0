#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include "parser/jsondocument.h"

namespace orv {

class Graph;
class JsonLocation;
struct ReadContext;

/// Creates the module that `object` (at `where`) describes, sets or links its
/// inputs, and appends it to `graph`. False, with the module destroyed, when
/// the module cannot be built; the message (if any) is reported and the
/// caller adds its own.
bool parseModule(const JsonValue& object, const JsonLocation& where, ReadContext& context, Graph& graph);

} // namespace orv
