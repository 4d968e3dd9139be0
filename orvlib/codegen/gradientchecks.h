#pragma once

#include "codegen/languagechecks.h"
#include "optional.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {

class ModuleType;

/// What the gradient function adds to a shader's names, checked for every
/// language that writes it: its name (the function's, or with none the
/// type's, and "_gradient"), its last parameter `gradient` beside the full
/// signature's ports, and the derivative variables of every port of `type`
/// and of the composite types it uses, whose names are longer than the
/// ports'. `isUsableMadeName` says whether the language takes a name that the
/// generator makes so; `nameInMessages` is how a message calls one ("a GLSL
/// name").
optional<ShaderProblem> findGradientProblem(const ModuleType& type, bool fullSignature,
                                            const std::string& functionName, std::string_view nameInMessages,
                                            bool (*isUsableMadeName)(std::string_view name));

/// Whether a document's `name` leaves free the names that a shader with the
/// gradient function adds: none of `called`, the functions its derivative
/// rules call, and, with `prefix` in front, none of `library`, the library's
/// names with its gradient parts'. For the name rules of a language that
/// writes the document's names as they are.
bool leavesGradientNamesFree(std::string_view name, std::string_view prefix,
                             const std::vector<std::string_view>& called,
                             const std::vector<std::string_view>& library);

} // namespace orv
