/*
 * Cuts a link string in two without copying: "a.b.c" gives "a" and "b.c".
 */
#include "parser/sourcestring.h"

namespace orv {

optional<std::pair<std::string_view, std::string_view>> parseSourceString(std::string_view source)
{
    const std::size_t dot = source.find('.');
    if (dot == std::string_view::npos) {
        return nullopt;
    }
    // For "a." the second start equals the size, which substr accepts.
    return std::make_pair(source.substr(0, dot), source.substr(dot + 1));
}

} // namespace orv
