/*
 * Builds a JSON string literal from raw bytes in one pass, appending to the result.
 */
#include "jsontext.h"

namespace orv {

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHexDigits[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += kHexDigits[static_cast<unsigned char>(c) >> 4];
            quoted += kHexDigits[c & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace orv
