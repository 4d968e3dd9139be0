#pragma once

#include "optional.h"

#include <string>
#include <utility>

namespace orv {

/// A link string split at its first ".": the module name before it and the
/// output name after it (which may hold further dots). Either may be empty;
/// nothing when the string has no ".".
optional<std::pair<std::string, std::string>> parseSourceString(const std::string& source);

} // namespace orv
