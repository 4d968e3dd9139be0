#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

class InputLink;
class OutputLink;

/// Each pair: the named variable, declared by the caller, supplies the value of
/// that input link. Lookups take the first pair of a link (by identity).
using InputBindings = std::vector<std::pair<std::string, const InputLink*>>;

/// Each pair: the named variable is to receive the value of that output link;
/// it is declared by the block of the module that owns the link. Lookups take
/// the first pair of a link (by identity).
using OutputBindings = std::vector<std::pair<std::string, const OutputLink*>>;

} // namespace orv
