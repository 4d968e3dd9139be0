#pragma once

#include "codegen/derivativebodygenerator.h"
#include "glsl/noiselibrary.h"
#include "model/builtintype.h"
#include "optional.h"

#include <string_view>

namespace orv::glsl {

/// A built-in's derivative rule in GLSL (DerivativeRule: `NAME@` is NAME's
/// derivative along one axis), read after its body, whose variables it uses.
struct GlslDerivative {
    BuiltinType identity;
    DerivativeRule rule;
    /// The gradient part of the library that `rule.once` calls: its first
    /// line assigns the call's result after " = ", where a prefix goes.
    optional<LibraryPart> part = nullopt;
};

/// The rule of `type`: one for every built-in.
const GlslDerivative& getGlslDerivative(BuiltinType type);

} // namespace orv::glsl
