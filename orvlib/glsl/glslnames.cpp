/*
 * Judges names and name prefixes before they go into a generated shader, keeping no state: each
 * answer depends on the arguments and constant tables alone. A name passes through widening
 * filters: it must be spelt as an identifier, then not belong to GLSL or its preprocessor, then
 * not clash with text the generator writes. The overloads of isUsableGlslName build on each other,
 * adding first the prefixed library and type functions, then the names of the chosen library
 * parts. A prefix is judged by the names it would make, through the first two filters only.
 */
#include "glsl/glslnames.h"

#include "codegen/identifiers.h"

#include "glsl/noiselibrary.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

namespace orv::glsl {

namespace {

using codegen::isStrictlySorted;
using codegen::kGeneratedIdPrefixes;
using codegen::kMaxIdentifierLength;
using codegen::startsWith;

// Every keyword of GLSL 4.60, those for Vulkan targets and those reserved for
// future use, type names included. Sorted bytewise for the binary search.
constexpr std::string_view kReservedWords[] = {
    "active", "asm", "atomic_uint", "attribute",
    "bool", "break", "buffer", "bvec2", "bvec3", "bvec4",
    "case", "cast", "centroid", "class", "coherent", "common", "const", "continue",
    "default", "discard", "dmat2", "dmat2x2", "dmat2x3", "dmat2x4", "dmat3", "dmat3x2", "dmat3x3",
    "dmat3x4", "dmat4", "dmat4x2", "dmat4x3", "dmat4x4", "do", "double", "dvec2", "dvec3", "dvec4",
    "else", "enum", "extern", "external",
    "false", "filter", "fixed", "flat", "float", "for", "fvec2", "fvec3", "fvec4",
    "goto",
    "half", "highp", "hvec2", "hvec3", "hvec4",
    "if", "iimage1D", "iimage1DArray", "iimage2D", "iimage2DArray", "iimage2DMS", "iimage2DMSArray",
    "iimage2DRect", "iimage3D", "iimageBuffer", "iimageCube", "iimageCubeArray", "image1D",
    "image1DArray", "image2D", "image2DArray", "image2DMS", "image2DMSArray", "image2DRect",
    "image3D", "imageBuffer", "imageCube", "imageCubeArray", "in", "inline", "inout", "input",
    "int", "interface", "invariant", "isampler1D", "isampler1DArray", "isampler2D",
    "isampler2DArray", "isampler2DMS", "isampler2DMSArray", "isampler2DRect", "isampler3D",
    "isamplerBuffer", "isamplerCube", "isamplerCubeArray", "isubpassInput", "isubpassInputMS",
    "itexture1D", "itexture1DArray", "itexture2D", "itexture2DArray", "itexture2DMS",
    "itexture2DMSArray", "itexture2DRect", "itexture3D", "itextureBuffer", "itextureCube",
    "itextureCubeArray", "ivec2", "ivec3", "ivec4",
    "layout", "long", "lowp",
    "mat2", "mat2x2", "mat2x3", "mat2x4", "mat3", "mat3x2", "mat3x3", "mat3x4", "mat4", "mat4x2",
    "mat4x3", "mat4x4", "mediump",
    "namespace", "noinline", "noperspective",
    "out", "output",
    "partition", "patch", "precise", "precision", "public",
    "readonly", "resource", "restrict", "return",
    "sample", "sampler", "sampler1D", "sampler1DArray", "sampler1DArrayShadow", "sampler1DShadow",
    "sampler2D", "sampler2DArray", "sampler2DArrayShadow", "sampler2DMS", "sampler2DMSArray",
    "sampler2DRect", "sampler2DRectShadow", "sampler2DShadow", "sampler3D", "sampler3DRect",
    "samplerBuffer", "samplerCube", "samplerCubeArray", "samplerCubeArrayShadow",
    "samplerCubeShadow", "samplerShadow", "shared", "short", "sizeof", "smooth", "static", "struct",
    "subpassInput", "subpassInputMS", "subroutine", "superp", "switch",
    "template", "texture1D", "texture1DArray", "texture2D", "texture2DArray", "texture2DMS",
    "texture2DMSArray", "texture2DRect", "texture3D", "textureBuffer", "textureCube",
    "textureCubeArray", "this", "true", "typedef",
    "uimage1D", "uimage1DArray", "uimage2D", "uimage2DArray", "uimage2DMS", "uimage2DMSArray",
    "uimage2DRect", "uimage3D", "uimageBuffer", "uimageCube", "uimageCubeArray", "uint", "uniform",
    "union", "unsigned", "usampler1D", "usampler1DArray", "usampler2D", "usampler2DArray",
    "usampler2DMS", "usampler2DMSArray", "usampler2DRect", "usampler3D", "usamplerBuffer",
    "usamplerCube", "usamplerCubeArray", "using", "usubpassInput", "usubpassInputMS", "utexture1D",
    "utexture1DArray", "utexture2D", "utexture2DArray", "utexture2DMS", "utexture2DMSArray",
    "utexture2DRect", "utexture3D", "utextureBuffer", "utextureCube", "utextureCubeArray", "uvec2",
    "uvec3", "uvec4",
    "varying", "vec2", "vec3", "vec4", "void", "volatile",
    "while", "writeonly",
};

// Functions and types that the noise library and the first built-ins' bodies
// call or declare; a document name equal to one of them would shadow or
// redefine it. (The functions that later bodies call, such as sin, were free
// for documents before: a port of their name is refused only in a shader that
// holds such a body, by findShaderProblem.)
constexpr std::string_view kGeneratedTextNames[] = {
    "abs", "clamp", "dot", "fbm2d", "float", "floor", "fract", "hybridmultifractal", "max", "min",
    "mix", "mod", "mod289", "permute", "pow", "ridgedmultifractal", "smoothstep", "snoise", "step",
    "vec2", "vec3", "vec4",
};

// Bytewise order puts digits before capitals and capitals before small letters, so "image2DMS"
// comes before "image2DRect". A word inserted out of order could be missed by the search and so
// accepted as a name; this stops the build instead.
static_assert(isStrictlySorted(kReservedWords), "the binary search needs a sorted table");
static_assert(isStrictlySorted(kGeneratedTextNames), "the binary search needs a sorted table");

// Taking the array by reference deduces its length, so a table can grow without a count to update.
// The match is exact and case-sensitive: "vec2" is found, "Vec2" and "vec2x" are not.
template <std::size_t N>
bool isListed(const std::string_view (&words)[N], std::string_view name)
{
    return std::binary_search(std::begin(words), std::end(words), name);
}

// Not std::isalpha: the answer must not depend on the locale.
bool isAsciiLetter(char c)
{
    // The bytes of a non-ASCII UTF-8 character fall outside both ranges whether char is signed or
    // not, so accented letters are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "GL_" names are the preprocessor's: GL_core_profile and every extension
// name are macros that expand to 1, and VULKAN is defined by Vulkan front ends.
bool isReservedByGlsl(std::string_view name)
{
    // The double underscore is searched for anywhere, not just in front: "a__b" is refused, "a_b"
    // is not.
    return isListed(kReservedWords, name) || startsWith(name, "gl_") || startsWith(name, "GL_")
        || name == "VULKAN" || name.find("__") != std::string_view::npos;
}

// Table names are compared whole but generated identifiers by their start, since a number follows
// those. "snoise" is refused here while "snoise3d" passes; the overload that takes library parts
// refuses that one when its part is used.
bool isTakenByGeneratedText(std::string_view name)
{
    if (name == "main" || isListed(kGeneratedTextNames, name)) {
        return true;
    }
    return std::any_of(std::begin(kGeneratedIdPrefixes), std::end(kGeneratedIdPrefixes),
                       [name](std::string_view prefix) { return startsWith(name, prefix); });
}

} // namespace

bool isGlslIdentifier(std::string_view name)
{
    // The empty test must come before front(), which is undefined on an empty view.
    if (name.empty() || name.size() > kMaxIdentifierLength) {
        return false;
    }
    if (!(isAsciiLetter(name.front()) || name.front() == '_')) {
        return false;
    }
    // Digits are allowed here because the first character has already been checked: "a1" passes,
    // "1a" never gets this far.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

bool isUsableGlslName(const std::string& name)
{
    return isGlslIdentifier(name) && !isReservedByGlsl(name) && !isTakenByGeneratedText(name);
}

bool isUsableNamePrefix(std::string_view prefix)
{
    // Needs its own test: with nothing in front, the library's names are valid GLSL names and
    // would pass the checks below.
    if (prefix.empty())
        return false;
    // Tests the joined name, not the prefix alone. "vec2" is a keyword yet usable, as "vec2mod289"
    // is not one; "a__" fails because "a__mod289" holds a double underscore.
    const auto makesName = [prefix](std::string_view name) {
        const std::string prefixed = std::string(prefix).append(name);
        return isGlslIdentifier(prefixed) && !isReservedByGlsl(prefixed);
    };
    // A type function's name continues with digits, which change nothing.
    const std::vector<std::string_view> names = listNoiseLibraryNames(LibraryParts::all());
    return std::all_of(names.begin(), names.end(), makesName) && makesName(kTypeFunctionPrefix);
}

bool isUsableGlslName(const std::string& name, std::string_view prefix)
{
    if (!isUsableGlslName(name))
        return false;
    // An empty prefix adds nothing to refuse: the unprefixed library names are already in
    // kGeneratedTextNames.
    if (prefix.empty() || !startsWith(name, prefix))
        return true;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    // With prefix "a_", "a_orv_id_fn7" is refused by its start, as any number may follow, but
    // "a_snoise" only as a whole. The search is linear because kNoiseLibraryFunctionNames is not
    // sorted.
    return !startsWith(rest, kTypeFunctionPrefix)
        && std::find(std::begin(kNoiseLibraryFunctionNames), std::end(kNoiseLibraryFunctionNames), rest)
               == std::end(kNoiseLibraryFunctionNames);
}

// Checks just the parts it is given and adds no prerequisites, so a caller whose shader also gets
// those must pass a set that already includes them, as withPrerequisites returns.
bool isUsableGlslName(const std::string& name, std::string_view prefix, LibraryParts parts)
{
    if (!isUsableGlslName(name, prefix))
        return false;
    const std::vector<LibraryPart> listed = parts.list();
    return std::none_of(listed.begin(), listed.end(), [&](LibraryPart part) {
        const std::string_view partName = getLibraryPartName(part);
        // Equal lengths rule out most names cheaply and keep substr within the name. For prefix
        // "a_" and part "warp2d", only an 8-character name goes on to be compared: "a_warp2d" is
        // refused, "a_warp2dx" is not.
        return name.size() == prefix.size() + partName.size() && startsWith(name, prefix)
            && std::string_view(name).substr(prefix.size()) == partName;
    });
}

} // namespace orv::glsl
