#pragma once

#include <cstddef>

namespace orv {

/// Writes to `text` (room for 16 bytes) what printf's %.6g writes for `value`,
/// provided that it reads back as `value` and that a few double operations
/// tell both for sure, as they do for nearly every normal float: the number
/// of bytes written; otherwise 0, and the caller formats it the long way.
std::size_t writeSixDigitGeneral(float value, char* text);

} // namespace orv
