#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

class InputLink;
class OutputLink;

/// Each pair: the variable, set by the caller, supplies the value of that
/// input link. Lookups take the first pair of a link (by identity). A back end
/// chooses what a variable is: a name in generated text, a value in a program.
template <typename Variable>
using InputBindingsOf = std::vector<std::pair<Variable, const InputLink*>>;

/// Each pair: the variable is to receive the value of that output link, from
/// the module that owns the link. Lookups take the first pair of a link (by
/// identity).
template <typename Variable>
using OutputBindingsOf = std::vector<std::pair<Variable, const OutputLink*>>;

/// The bindings of generated text: the variable is a name, declared by the
/// caller for an input and by the block of the owning module for an output.
using InputBindings = InputBindingsOf<std::string>;
using OutputBindings = OutputBindingsOf<std::string>;

} // namespace orv
