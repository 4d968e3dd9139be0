/*
 * Compares an object's member names with the known ones and warns of each other name, with the
 * hint of a NameSuggestion that was offered the known names in their listed order.
 */
#include "parser/unknownmembers.h"

#include "diagnostics.h"
#include "parser/jsonaccess.h"
#include "parser/jsonlocation.h"
#include "parser/namesuggestion.h"
#include "printablename.h"

#include <algorithm>

namespace orv {

void warnOfUnknownMembers(const JsonValue& object, const JsonLocation& where,
                          std::initializer_list<std::string_view> known, const std::function<std::string()>& describe,
                          DiagnosticSink& diagnostics)
{
    // A value of another kind has no members, and MemberBegin may only be called on an object.
    if (!object.IsObject())
        return;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const std::string_view name = toStringView(member->name);
        if (std::find(known.begin(), known.end(), name) != known.end())
            continue;
        NameSuggestion suggestion(name);
        for (const std::string_view candidate : known)
            suggestion.offer(candidate);
        // PrintableName keeps the key from breaking the message's line: a line feed in it shows as
        // \x0a.
        const std::string text = composeText("Warning: Unknown key \"", PrintableName{name}, "\" in ", describe(),
                                             ", which is not read\n");
        diagnostics.warning(withHint(text, suggestion.getHint()), JsonLocation(where, name).getPointer());
    }
}

} // namespace orv
