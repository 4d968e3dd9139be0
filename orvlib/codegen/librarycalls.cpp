/*
 * Edits and scans the text of calls: one function puts a prefix before a library name, the other
 * collects the names that are called.
 */
#include "codegen/librarycalls.h"

#include <algorithm>

namespace orv::codegen {

std::string prefixLibraryCall(std::string_view text, std::string_view prefix)
{
    const std::size_t name = findLibraryName(text);
    return std::string(text.substr(0, name)).append(prefix).append(text.substr(name));
}

// Appends views into `text`, which must outlive `names`. Names already in the list are not
// repeated, so "max(a, max(b, 2))" adds "max" once.
void addCalledNames(std::string_view text, std::vector<std::string_view>& names)
{
    std::size_t index = 0;
    while (index < text.size()) {
        if (!isIdentifierCharacter(text[index])) {
            ++index;
            continue;
        }
        const std::size_t start = index;
        while (index < text.size() && isIdentifierCharacter(text[index]))
            ++index;
        const std::string_view name = text.substr(start, index - start);
        const bool isNumber = name.front() >= '0' && name.front() <= '9';
        // The parenthesis must follow directly: "f (x)" adds nothing.
        if (!isNumber && index < text.size() && text[index] == '(' &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

} // namespace orv::codegen
