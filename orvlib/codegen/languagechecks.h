#pragma once

#include "codegen/emission.h"
#include "optional.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Module;
class ModuleType;

// The checks a shader of a language that writes its names as the document
// gives them (HLSL, WGSL) makes before it is written, over that language's
// name rules.

// Beyond this a type is refused rather than compiled, as by the GLSL back end.
constexpr std::uint64_t kMaxShaderBytes = std::uint64_t(256) << 20;

/// A language's name rules, as its checks need them.
struct LanguageNames {
    /// How a message calls one of its names: "an HLSL name", "a WGSL name".
    std::string_view nameInMessages;
    bool (*isUsableName)(std::string_view name, std::string_view prefix);
    bool (*isUsablePrefix)(std::string_view prefix);
    /// Why a prefix is unusable, after "The prefix ".
    std::string (*describeUnusablePrefix)(std::string_view prefix);
    /// Whether the language takes a name that the generator makes of a
    /// document's for the gradient function (findGradientProblem); null for a
    /// language that writes none.
    bool (*isUsableMadeName)(std::string_view name) = nullptr;
};

/// Why a type cannot become a shader: the message ("Error: ...", with its
/// line end) and the type it is about (the compiled one or one it uses).
struct ShaderProblem {
    std::string text;
    const ModuleType* type = nullptr;
};

/// The names a shader is written with beside the document's.
struct ShaderNaming {
    /// The height function's name; empty for the type's.
    std::string functionName;
    /// In front of the shader's other global names; empty for none.
    std::string prefix;
    /// Whether the shader has the gradient function too: the names it adds
    /// are checked as well (the language's names must then have
    /// isUsableMadeName).
    bool gradient = false;
};

/// The checks that need nothing but the type: the position and the height,
/// their components, the prefix, the function's (or the type's) name and the
/// type's own port names, each a usable name of the language.
optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming,
                                            const LanguageNames& names);

/// Whether the type can become a shader: the checks of findFunctionProblem,
/// then the port names of every composite type it uses, with
/// `naming.gradient` the names the gradient function adds
/// (findGradientProblem), the nesting of the inlined types and the size of
/// the text, the gradient function's included. When the checks reach the size,
/// `walkOrder` is the order of the function's modules.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming, const LanguageNames& names,
                                          optional<std::vector<const Module*>>& walkOrder);

} // namespace orv
