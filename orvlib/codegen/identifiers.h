#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The identifier rules that the C-like back ends (GLSL, HLSL, WGSL) share.

namespace orv::codegen {

/// The generator numbers its identifiers from these prefixes; a document name
/// inside one of these ranges could collide with a drawn identifier.
constexpr std::string_view kGeneratedIdPrefixes[] = {"orv_id_", "pos_orv_id_", "height_orv_id_"};

/// Compilers refuse longer identifiers (GLSL ES and WGSL state the limit;
/// glslang applies it to desktop GLSL and HLSL too).
constexpr std::size_t kMaxIdentifierLength = 1024;

constexpr bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

/// Whether `words` is sorted bytewise with no word twice, as a binary search
/// over it needs.
template <std::size_t N>
constexpr bool isStrictlySorted(const std::string_view (&words)[N])
{
    for (std::size_t i = 1; i < N; ++i) {
        if (!(words[i - 1] < words[i]))
            return false;
    }
    return true;
}

/// An ASCII letter or "_", then letters, digits and "_", at most
/// kMaxIdentifierLength in all.
bool isCLikeIdentifier(std::string_view name);

/// Whether the text a generator writes takes `name`: "main", a function its
/// bodies call (`called`), a drawn identifier, or after `prefix` a type
/// function's name (from `typeFunctionPrefix` on) or one of the noise
/// library's `libraryNames`.
bool isTakenByGeneratedText(std::string_view name, std::string_view prefix,
                            const std::vector<std::string_view>& called,
                            const std::vector<std::string_view>& libraryNames, std::string_view typeFunctionPrefix);

} // namespace orv::codegen
