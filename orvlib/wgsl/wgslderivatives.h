#pragma once

#include "codegen/derivativebodygenerator.h"
#include "model/builtintype.h"
#include "optional.h"
#include "wgsl/noiselibrary.h"

namespace orv::wgsl {

/// A built-in's derivative rule in WGSL (DerivativeRule: `NAME@` is NAME's
/// derivative along one axis), read after its body, whose variables it uses.
struct WgslDerivative {
    BuiltinType identity;
    DerivativeRule rule;
    /// Whether the first line of `rule.once` assigns the result of a library
    /// function: a prefix goes in front of its name, after " = ".
    bool callsLibrary = false;
    /// The gradient part of the library that `rule.once` calls, beyond the
    /// parts the body calls.
    optional<LibraryPart> part = nullopt;
};

/// The rule of `type`: one for every built-in.
const WgslDerivative& getWgslDerivative(BuiltinType type);

} // namespace orv::wgsl
