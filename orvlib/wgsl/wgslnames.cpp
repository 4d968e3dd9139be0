/*
 * Decides which names and library prefixes a shader may use without clashing with WGSL or with the
 * generated text. A name must pass three tests in turn: the form of an identifier, the language's
 * reserved words, and the names that the generated code declares or calls. Gradient functions must
 * pass these and a further test against the gradient lists. A prefix is judged by the names it
 * forms, since it is not a complete name itself.
 */
#include "wgsl/wgslnames.h"

#include "wgsl/wgslgenerator.h"
#include "wgsl/noiselibrary.h"
#include "codegen/gradientchecks.h"
#include "codegen/identifiers.h"
#include "diagnostics.h"
#include "printablename.h"

#include <algorithm>
#include <iterator>

namespace orv::wgsl {

namespace {

using codegen::isStrictlySorted;
using codegen::startsWith;

// The keywords and reserved words of WGSL, and its predeclared types, address
// spaces and access modes, which a declaration of the shader's would hide.
// Sorted bytewise for the binary search; the texture types are matched by
// their common start.
constexpr std::string_view kReservedWords[] = {
    "NULL", "Self", "abstract", "active", "alias", "alignas", "alignof", "array", "as", "asm", "asm_fragment",
    "async", "atomic", "attribute", "auto", "await", "become", "bool", "break", "case", "cast", "catch", "class",
    "co_await", "co_return", "co_yield", "coherent", "column_major", "common", "compile", "compile_fragment",
    "concept", "const", "const_assert", "const_cast", "consteval", "constexpr", "constinit", "continue",
    "continuing", "crate", "debugger", "decltype", "default", "delete", "demote", "demote_to_helper", "diagnostic",
    "discard", "do", "dynamic_cast", "else", "enable", "enum", "explicit", "export", "extends", "extern", "external",
    "f16", "f32", "fallthrough", "false", "filter", "final", "finally", "fn", "for", "friend", "from", "function",
    "fxgroup", "get", "goto", "groupshared", "handle", "highp", "i32", "if", "impl", "implements", "import",
    "inline", "instanceof", "interface", "layout", "let", "loop", "lowp", "macro", "macro_rules", "mat2x2",
    "mat2x2f", "mat2x2h", "mat2x3", "mat2x3f", "mat2x3h", "mat2x4", "mat2x4f", "mat2x4h", "mat3x2", "mat3x2f",
    "mat3x2h", "mat3x3", "mat3x3f", "mat3x3h", "mat3x4", "mat3x4f", "mat3x4h", "mat4x2", "mat4x2f", "mat4x2h",
    "mat4x3", "mat4x3f", "mat4x3h", "mat4x4", "mat4x4f", "mat4x4h", "match", "mediump", "meta", "mod", "module",
    "move", "mut", "mutable", "namespace", "new", "nil", "noexcept", "noinline", "nointerpolation", "non_coherent",
    "noncoherent", "noperspective", "null", "nullptr", "of", "operator", "override", "package", "packoffset",
    "partition", "pass", "patch", "pixelfragment", "precise", "precision", "premerge", "priv", "private",
    "protected", "ptr", "pub", "public", "read", "read_write", "readonly", "ref", "regardless", "register",
    "reinterpret_cast", "require", "requires", "resource", "restrict", "return", "sampler", "sampler_comparison",
    "self", "set", "shared", "sizeof", "smooth", "snorm", "static", "static_assert", "static_cast", "std", "storage",
    "struct", "subroutine", "super", "switch", "target", "template", "this", "thread_local", "throw", "trait",
    "true", "try", "type", "typedef", "typeid", "typename", "typeof", "u32", "uniform", "union", "unless", "unorm",
    "unsafe", "unsized", "use", "using", "var", "varying", "vec2", "vec2f", "vec2h", "vec2i", "vec2u", "vec3",
    "vec3f", "vec3h", "vec3i", "vec3u", "vec4", "vec4f", "vec4h", "vec4i", "vec4u", "virtual", "volatile", "wgsl",
    "where", "while", "with", "workgroup", "write", "writeonly", "yield",
};

// Bytewise order puts capitals before small letters, so "NULL" and "Self" come before "abstract".
// A word added out of place stops the build here instead of being missed by the search.
static_assert(isStrictlySorted(kReservedWords), "the binary search needs a sorted table");

// A single "_" is no identifier; "__" starts none.
bool isReservedByWgsl(std::string_view name)
{
    // Matching the start "texture_" refuses more than the predeclared types: a name such as
    // "texture_scale" is turned down as well.
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), name) || name == "_" ||
           startsWith(name, "__") || startsWith(name, "texture_");
}

// Supplies the WGSL lists to the check shared by the back ends. The called functions count as well
// as the library's own names, because a shader function named like a called built-in would hide
// it.
bool isTakenByGeneratedText(std::string_view name, std::string_view prefix)
{
    return codegen::isTakenByGeneratedText(name, prefix, listCalledFunctions(), listAllNoiseLibraryNames(),
                                           kTypeFunctionPrefix);
}

} // namespace

bool isWgslIdentifier(std::string_view name)
{
    return codegen::isCLikeIdentifier(name);
}

// The prefix is the one the shader's library is generated with, since the library names that are
// taken depend on it.
bool isUsableWgslName(std::string_view name, std::string_view prefix)
{
    return isWgslIdentifier(name) && !isReservedByWgsl(name) && !isTakenByGeneratedText(name, prefix);
}

// Tries the prefix on each library name and on the start of the type functions' names. "__" fails
// because the joined names would start with two underscores, and "9a" because they would start
// with a digit.
bool isUsableNamePrefix(std::string_view prefix)
{
    // Refused here although WgslGenerator accepts an empty prefix as meaning none, so a caller
    // that allows no prefix must handle that case first.
    if (prefix.empty())
        return false;
    // Tests the joined name, because a prefix that is harmless alone can still complete a reserved
    // word.
    const auto makesName = [prefix](std::string_view name) {
        const std::string prefixed = std::string(prefix).append(name);
        return isWgslIdentifier(prefixed) && !isReservedByWgsl(prefixed);
    };
    const std::vector<std::string_view> names = listAllNoiseLibraryNames();
    // One unusable name is enough to refuse the prefix, whether or not the shader would need that
    // part of the library.
    return std::all_of(names.begin(), names.end(), makesName) && makesName(kTypeFunctionPrefix);
}

// Stricter than isUsableWgslName: a name that suits an ordinary function may still collide with
// what the gradient code calls or declares.
bool isUsableWgslGradientName(std::string_view name, std::string_view prefix)
{
    // Passing true adds the gradient parts' names to the library list, which the plain check
    // leaves out.
    return isUsableWgslName(name, prefix) &&
           leavesGradientNamesFree(name, prefix, listGradientCalledFunctions(), listAllNoiseLibraryNames(true));
}

// Only composes the message and tests nothing, so it belongs after isUsableNamePrefix has refused
// the prefix.
std::string describeUnusablePrefix(std::string_view prefix)
{
    return composeText("\"", PrintableName{prefix},
                       "\" cannot start WGSL names (ASCII letters, digits and _, not a digit first, no __ in front)");
}

} // namespace orv::wgsl
