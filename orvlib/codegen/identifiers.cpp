/*
 * Judges names for the C-like back ends: one test looks at the spelling alone, the other at
 * clashes with names that generated text uses.
 */
#include "codegen/identifiers.h"

#include <algorithm>
#include <iterator>

namespace orv::codegen {

bool isCLikeIdentifier(std::string_view name)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    // The empty test must come first, since `front()` needs a character.
    if (name.empty() || name.size() > kMaxIdentifierLength || !isLetter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

bool isTakenByGeneratedText(std::string_view name, std::string_view prefix,
                            const std::vector<std::string_view>& called,
                            const std::vector<std::string_view>& libraryNames, std::string_view typeFunctionPrefix)
{
    if (name == "main")
        return true;
    if (std::find(called.begin(), called.end(), name) != called.end())
        return true;
    if (std::any_of(std::begin(kGeneratedIdPrefixes), std::end(kGeneratedIdPrefixes),
                    [name](std::string_view idPrefix) { return startsWith(name, idPrefix); }))
        return true;
    if (!startsWith(name, prefix))
        return false;
    // With prefix "p_" and type function prefix "t_", "p_t_1" is taken whatever follows "t_",
    // while "p_abc" is taken only if "abc" is a library name.
    const std::string_view rest = name.substr(prefix.size());
    return startsWith(rest, typeFunctionPrefix) ||
           std::find(libraryNames.begin(), libraryNames.end(), rest) != libraryNames.end();
}

} // namespace orv::codegen
