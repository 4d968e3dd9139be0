#pragma once

#include <iosfwd>

namespace orv {

/// Writes every built-in module type with its description and its ports:
/// names, numbers of components and the inputs' defaults. As text for people,
/// or as JSON for programs.
void writeBuiltinTypeList(std::ostream& os, bool json);

} // namespace orv
