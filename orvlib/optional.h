#pragma once

#include <optional>

namespace orv {

/// The library's optional result: empty on failure, never a null pointer or an
/// exception for an expected failure.
template <typename T>
using optional = std::optional<T>;

using std::nullopt;

} // namespace orv
