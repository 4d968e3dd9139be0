#pragma once

#include <string>

namespace orv {

/// `text` as a JSON string, quoted: quotes, backslashes and control bytes
/// escaped, everything else (UTF-8 included) as it is.
std::string jsonString(const std::string& text);

} // namespace orv
