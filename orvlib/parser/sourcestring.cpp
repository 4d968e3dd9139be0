#include "parser/sourcestring.h"

namespace orv {

optional<std::pair<std::string, std::string>> parseSourceString(const std::string& source)
{
    const std::size_t dot = source.find('.');
    if (dot == std::string::npos) {
        return nullopt;
    }
    return std::make_pair(source.substr(0, dot), source.substr(dot + 1));
}

} // namespace orv
