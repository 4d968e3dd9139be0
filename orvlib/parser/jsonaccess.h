#pragma once

// Internal to the reader. RapidJSON asserts when a member of a value that is
// not an object is looked up, and when operator[] misses a member, so every
// member access of the reader goes through these helpers.

#include "optional.h"

#include "parser/jsondocument.h"

#include <string>
#include <string_view>

namespace orv {

/// The first member `name` of `value`; null when `value` is not an object or
/// has no such member.
inline const JsonValue* findMember(const JsonValue& value, const char* name)
{
    if (!value.IsObject()) {
        return nullptr;
    }
    const auto member = value.FindMember(name);
    return member == value.MemberEnd() ? nullptr : &member->value;
}

/// An optional member that counts as not given: absent or JSON null.
inline bool isMissing(const JsonValue* value)
{
    return !value || value->IsNull();
}

/// The whole text of a string value, embedded NULs included.
inline std::string toString(const JsonValue& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

/// The whole text of a string value, viewed where the document holds it.
inline std::string_view toStringView(const JsonValue& value)
{
    return std::string_view(value.GetString(), value.GetStringLength());
}

/// The member `name` of `value` when it is a string, viewed in the document.
inline optional<std::string_view> findStringView(const JsonValue& value, const char* name)
{
    const JsonValue* member = findMember(value, name);
    if (!member || !member->IsString()) {
        return nullopt;
    }
    return toStringView(*member);
}

/// The member `name` of `value` when it is a string.
inline optional<std::string> findString(const JsonValue& value, const char* name)
{
    const optional<std::string_view> text = findStringView(value, name);
    return text ? optional<std::string>(std::string(*text)) : nullopt;
}

} // namespace orv
