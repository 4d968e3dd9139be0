#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The body texts of the C-like back ends (GLSL, HLSL, WGSL) and the library
// functions they call: where a prefix goes in such a call, and which names a
// text calls.

namespace orv::codegen {

/// What stands before the library function that a body's first line calls:
/// a prefix goes in front of that function's name, after kLibraryCall.
constexpr std::string_view kLibraryCall = " = ";

constexpr bool isIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Where the prefix goes in a text that calls the library: after the first
/// kLibraryCall of its first line; the text's size when there is none.
constexpr std::size_t findLibraryName(std::string_view text)
{
    const std::size_t call = text.substr(0, text.find('\n')).find(kLibraryCall);
    return call == std::string_view::npos ? text.size() : call + kLibraryCall.size();
}

/// `text` with `prefix` in front of the library function its first line calls.
std::string prefixLibraryCall(std::string_view text, std::string_view prefix);

/// Adds to `names`, once each, every identifier of `text` followed by "("
/// (type constructors included, which are keywords that no document name can
/// be anyway).
void addCalledNames(std::string_view text, std::vector<std::string_view>& names);

} // namespace orv::codegen
