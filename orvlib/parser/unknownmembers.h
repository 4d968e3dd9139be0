#pragma once

// Internal to the reader: the values are borrowed from its JSON document.

#include "parser/jsondocument.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orv {

class DiagnosticSink;
class JsonLocation;

/// Warns, at each member of `object` (at `where`) whose name is not among
/// `known`, that it is not read, with the known name it most likely meant.
/// `describe` names the object in the message ("module \"hills\""); it is
/// called only for a warning.
void warnOfUnknownMembers(const JsonValue& object, const JsonLocation& where,
                          std::initializer_list<std::string_view> known, const std::function<std::string()>& describe,
                          DiagnosticSink& diagnostics);

} // namespace orv
