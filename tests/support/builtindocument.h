#pragma once

#include "model/builtintype.h"

#include <string>

namespace orvtest {

/// A document of one type "t" whose height comes from one module of
/// `builtin`, every input linked to the position or to its components (each
/// of its width), a vector output reduced to its x.
std::string documentUsing(const orv::BuiltinDefinition& builtin);

} // namespace orvtest
