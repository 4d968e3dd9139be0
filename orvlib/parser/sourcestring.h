#pragma once

#include "optional.h"

#include <string_view>
#include <utility>

namespace orv {

/// A link string split at its first ".": the module name before it and the
/// output name after it (which may hold further dots). Either may be empty;
/// nothing when the string has no ".". The parts view `source`.
optional<std::pair<std::string_view, std::string_view>> parseSourceString(std::string_view source);

} // namespace orv
