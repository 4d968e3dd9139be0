#pragma once

#include "codegen/languagechecks.h"
#include "optional.h"

#include <string>
#include <string_view>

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

} // namespace orv
