/*
 * Decides whether a name taken from a document, or a prefix chosen for a shader, can be written
 * into generated HLSL. A name passes three tests in turn: its form as an identifier, HLSL's own
 * reserved words and type names, and the names the generated text already uses. A prefix is judged
 * by its results instead: it is joined to each library name and to the type functions' common
 * start, and each joined name must pass the first two tests. The gradient variants run the plain
 * check first and then add the names that only a gradient function brings in.
 */
#include "hlsl/hlslnames.h"

#include "hlsl/hlslgenerator.h"
#include "hlsl/noiselibrary.h"
#include "codegen/gradientchecks.h"
#include "codegen/identifiers.h"
#include "diagnostics.h"
#include "printablename.h"

#include <algorithm>
#include <iterator>

namespace orv::hlsl {

namespace {

using codegen::isStrictlySorted;
using codegen::startsWith;

// The keywords and reserved words of HLSL (Shader Model 5 and 6, the effect
// framework's included), and its object types. Sorted bytewise for the binary
// search; the numeric vector and matrix types are matched by isNumericTypeName.
constexpr std::string_view kReservedWords[] = {
    "AppendStructuredBuffer", "BlendState", "Buffer", "ByteAddressBuffer", "CompileShader", "ComputeShader",
    "ConsumeStructuredBuffer", "DepthStencilState", "DepthStencilView", "DomainShader", "GeometryShader",
    "HullShader", "InputPatch", "LineStream", "NULL", "OutputPatch", "PixelShader", "PointStream",
    "RWBuffer", "RWByteAddressBuffer", "RWStructuredBuffer", "RWTexture1D", "RWTexture1DArray", "RWTexture2D",
    "RWTexture2DArray", "RWTexture3D", "RasterizerOrderedBuffer", "RasterizerOrderedTexture2D",
    "RasterizerState", "RayDesc", "RaytracingAccelerationStructure", "RenderTargetView", "SamplerComparisonState",
    "SamplerState", "StructuredBuffer", "Texture1D", "Texture1DArray", "Texture2D", "Texture2DArray",
    "Texture2DMS", "Texture2DMSArray", "Texture3D", "TextureCube", "TextureCubeArray", "TriangleStream",
    "VertexShader",
    "asm", "asm_fragment", "auto", "break", "case", "catch", "cbuffer", "centroid", "char", "class",
    "column_major", "compile", "compile_fragment", "const", "const_cast", "continue", "default", "delete",
    "discard", "do", "dword", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false",
    "for", "friend", "fxgroup", "globallycoherent", "goto", "groupshared", "if", "in", "inline", "inout",
    "interface", "line", "lineadj", "linear", "long", "matrix", "mutable", "namespace", "new",
    "nointerpolation", "noperspective", "operator", "out", "packoffset", "pass", "pixelfragment", "point",
    "precise", "private", "protected", "public", "register", "reinterpret_cast", "return", "row_major",
    "sample", "sampler", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "sampler_state", "shared",
    "short", "signed", "sizeof", "snorm", "stateblock", "stateblock_state", "static", "static_cast",
    "string", "struct", "switch", "tbuffer", "technique", "technique10", "technique11", "template", "texture",
    "texture1D", "texture2D", "texture3D", "textureCUBE", "this", "throw", "triangle", "triangleadj",
    "true", "try", "typedef", "typename", "uniform", "union", "unorm", "unsigned", "using", "vector",
    "vertexfragment", "virtual", "void", "volatile", "while",
};

// The scalar types; each is also a vector type with 1 to 4 after it and a
// matrix type with RxC.
constexpr std::string_view kScalarTypes[] = {
    "bool", "double", "float", "float16_t", "float32_t", "float64_t", "half", "int", "int16_t", "int32_t",
    "int64_t", "min10float", "min12int", "min16float", "min16int", "min16uint", "uint", "uint16_t",
    "uint32_t", "uint64_t",
};

// Bytewise order puts capitals before "_" and "_" before small letters, so "NULL" precedes "asm"
// and "RWTexture3D" precedes "RasterizerState". A word added in the wrong place, or twice, stops
// the build instead of making the search miss entries. kScalarTypes needs no such check, as it is
// scanned from end to end.
static_assert(isStrictlySorted(kReservedWords), "the binary search needs a sorted table");

bool isDimension(char c)
{
    return c >= '1' && c <= '4';
}

// Each scalar is tried, because one can start another: for "int16_t2", "int" leaves "16_t2", which
// fits nothing, but "int16_t" leaves "2", a vector size. "float4x4" leaves "4x4" and matches as a
// matrix, while "float5" and "floats" are no types and stay free.
bool isNumericTypeName(std::string_view name)
{
    return std::any_of(std::begin(kScalarTypes), std::end(kScalarTypes), [name](std::string_view scalar) {
        if (!startsWith(name, scalar))
            return false;
        const std::string_view rest = name.substr(scalar.size());
        return rest.empty() || (rest.size() == 1 && isDimension(rest[0])) ||
               (rest.size() == 3 && isDimension(rest[0]) && rest[1] == 'x' && isDimension(rest[2]));
    });
}

// glslang, which compiles HLSL for Vulkan, defines its GL_ macros (GL_core_profile,
// each extension's name) and VULKAN in HLSL too.
bool isReservedByHlsl(std::string_view name)
{
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), name) ||
           isNumericTypeName(name) || name.find("__") != std::string_view::npos || startsWith(name, "GL_") ||
           name == "VULKAN";
}

bool isTakenByGeneratedText(std::string_view name, std::string_view prefix)
{
    return codegen::isTakenByGeneratedText(name, prefix, listCalledFunctions(), listAllNoiseLibraryNames(),
                                           kTypeFunctionPrefix);
}

} // namespace

// Judges the form alone: "float" passes here and is refused only by isReservedByHlsl, so callers
// need both.
bool isHlslIdentifier(std::string_view name)
{
    return codegen::isCLikeIdentifier(name);
}

namespace {

// Whether `prefix` in front of the library's `name` makes a name HLSL takes.
bool makesUsableName(std::string_view prefix, std::string_view name)
{
    // The joined name is tested, not the prefix: "float" is a reserved word, yet "floatsnoise" is
    // a usable name, whereas "GL_" fails because it makes "GL_snoise".
    const std::string prefixed = std::string(prefix).append(name);
    return isHlslIdentifier(prefixed) && !isReservedByHlsl(prefixed);
}

} // namespace

bool isUsableHlslName(std::string_view name, std::string_view prefix)
{
    return isHlslIdentifier(name) && !isReservedByHlsl(name) && !isTakenByGeneratedText(name, prefix);
}

bool isUsableNamePrefix(std::string_view prefix)
{
    // An empty prefix is refused here although shaders can be written without one, so a caller
    // that has none must not ask.
    if (prefix.empty())
        return false;
    const std::vector<std::string_view> names = listAllNoiseLibraryNames();
    const auto makesName = [prefix](std::string_view name) { return makesUsableName(prefix, name); };
    // Type functions get a number after kTypeFunctionPrefix; testing the part before it is enough
    // for the keyword and "__" rules, since digits add no underscore.
    return std::all_of(names.begin(), names.end(), makesName) && makesName(kTypeFunctionPrefix);
}

bool isUsableHlslGradientName(std::string_view name, std::string_view prefix)
{
    return isUsableHlslName(name, prefix) &&
           leavesGradientNamesFree(name, prefix, listGradientCalledFunctions(), listAllNoiseLibraryNamesWithGradients());
}

bool isUsableGradientNamePrefix(std::string_view prefix)
{
    if (!isUsableNamePrefix(prefix))
        return false;
    // This list repeats the plain names that have just passed; testing them again changes nothing.
    const std::vector<std::string_view> names = listAllNoiseLibraryNamesWithGradients();
    return std::all_of(names.begin(), names.end(),
                       [prefix](std::string_view name) { return makesUsableName(prefix, name); });
}

// The text states the general rules and not which one failed, so a prefix refused for any reason
// gets the same message. The prefix is quoted through PrintableName because a refused one can hold
// arbitrary characters.
std::string describeUnusablePrefix(std::string_view prefix)
{
    return composeText("\"", PrintableName{prefix},
                       "\" cannot start HLSL names (ASCII letters, digits and _, not a digit first, no GL_ in front, no __)");
}

} // namespace orv::hlsl
