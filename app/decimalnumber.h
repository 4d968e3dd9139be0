#pragma once

#include "optional.h"

#include <cstdint>
#include <string_view>

namespace orv {

/// The whole number that `text` writes in decimal digits alone (leading zeros
/// are decimal too: 00016 is 16), or nothing: no sign, prefix, point, exponent
/// or anything after the digits, and nothing above the largest std::uint64_t.
optional<std::uint64_t> readDecimalInteger(std::string_view text);

/// The number that `text` writes in decimal, with an optional sign, point and
/// exponent (-50, .5, 2.5e-3), or nothing: no hexadecimal, no inf or nan,
/// nothing after the number, and nothing beyond the range of double.
optional<double> readDecimalReal(std::string_view text);

} // namespace orv
