#pragma once

#include "optional.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

/// The choice of an enumeration whose values are named by `names`, in the
/// order of the enumeration: the one named `name`, or nothing.
template <typename Choice, typename Name, std::size_t count>
optional<Choice> findNamedChoice(const Name (&names)[count], std::string_view name)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (std::string_view(names[index]) == name)
            return static_cast<Choice>(index);
    }
    return nullopt;
}

/// Every name of `names`, in order, separated by ", ".
template <typename Name, std::size_t count>
std::string listChoiceNames(const Name (&names)[count])
{
    std::string list;
    for (std::size_t index = 0; index < count; ++index)
        list += (index ? ", " : "") + std::string(names[index]);
    return list;
}

} // namespace orv
