#pragma once

// Relative to this file, so that the installed header finds it too.
#include "../api.h"
#include "../optional.h"

#include <string>
#include <string_view>

namespace orv {

/// How a module of a composite type becomes code.
enum class Emission {
    /// Its type's graph written out in place at every use: the text grows with
    /// the uses, and types nested N deep recurse N deep while emitting.
    Inline,
    /// One function per composite type, defined once before its first caller
    /// and called at every use: the text grows with the document.
    Functions,
};

/// The emission of that name ("inline", "functions").
ORV_API optional<Emission> findEmission(std::string_view name);

/// Every emission's name, in order, separated by ", ".
ORV_API std::string listEmissionNames();

} // namespace orv
