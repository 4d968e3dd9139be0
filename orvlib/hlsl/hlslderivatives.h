#pragma once

#include "codegen/derivativebodygenerator.h"
#include "hlsl/noiselibrary.h"
#include "model/builtintype.h"
#include "optional.h"

#include <string_view>

namespace orv::hlsl {

/// A built-in's derivative rule in HLSL (DerivativeRule: `NAME@` is NAME's
/// derivative along one axis), read after its body, whose variables it uses.
struct HlslDerivative {
    BuiltinType identity;
    DerivativeRule rule;
    /// The gradient part of the library that `rule.once` calls: its first
    /// line assigns the call's result after " = ", where a prefix goes.
    optional<LibraryPart> part = nullopt;
};

/// The rule of `type`: one for every built-in.
const HlslDerivative& getHlslDerivative(BuiltinType type);

} // namespace orv::hlsl
