#pragma once

#include "codegen/emission.h"
#include "codegen/heightends.h"
#include "glsl/functionsignature.h"
#include "optional.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
class InputLink;
class Module;
class ModuleType;
class OutputLink;
} // namespace orv

namespace orv::glsl {

// Beyond this a type is refused rather than compiled: the text would not fit
// in memory. (Inlining is held to kMaxNestingDepth as well; emitting type
// functions does not recurse, so only inlining has a nesting limit.)
constexpr std::uint64_t kMaxShaderBytes = std::uint64_t(256) << 20;

/// Why a shader is refused for its size: the message's text after "Error: ".
std::string describeShaderTooLarge(Emission emission);

/// The two links a shader of a type is generated between: the type's height
/// ends, as every back end takes them.
using ShaderEnds = HeightEnds;

inline ShaderEnds getShaderEnds(const ModuleType& type) { return getHeightEnds(type); }

/// Why a type cannot become a shader: the message ("Error: ...", with its line
/// end) and the type it is about (the compiled one or one it uses).
struct ShaderProblem {
    std::string text;
    const ModuleType* type = nullptr;
};

/// The names a shader is written with beside the document's: what
/// generateShader's function name and ShaderOptions::prefix will be.
struct ShaderNaming {
    /// The height function's name; empty for the type's.
    std::string functionName;
    /// In front of the shader's other global names; empty for none.
    std::string prefix;
    /// Whether the shader has the gradient function too: its rules' calls and
    /// names are checked as well.
    bool gradient = false;
};

/// The checks of findShaderProblem that need nothing but the type itself, in
/// the same order: the position and the height, their components, the
/// prefix, the function's (or the type's) name and the type's own port names. Nothing when they pass.
optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming = {});

/// Whether `generateShader` with `emission` can turn `type` into a shader that
/// compiles and computes what the type's graph says. Nothing when it can;
/// otherwise the first problem, checked in this order: an input for the
/// position and an output for the height, their numbers of components (2 and
/// 1), the names (the prefix, the function's name, the port names of every
/// type it uses, each a GLSL name that no other global name of the shader
/// takes, nor a function that the body of a built-in used there calls), then
/// the nesting of the inlined types and the size of the text.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission = Emission::Inline);

/// The same; when the checks reach the size of the text, `walkOrder` is the
/// order of the modules between the type's shader ends that they sorted
/// (Module::getDependenciesSorted), for the generation to reuse.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission,
                                          optional<std::vector<const Module*>>& walkOrder);

/// The same, for a shader written with `naming`.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission,
                                          optional<std::vector<const Module*>>& walkOrder,
                                          const ShaderNaming& naming);

/// Why a prefix is refused, after "Error: " or an option's name.
std::string describeUnusablePrefix(const std::string& prefix);

/// The same for the function of `signature`: with Signature::Full, the order
/// and the size of the text take every output of the type into account. (The
/// port names of the compiled type, which become the full signature's
/// parameter names, are checked whatever the signature.)
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, Signature signature,
                                          optional<std::vector<const Module*>>& walkOrder);

/// Both: the function of `signature`, written with `naming`.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, Signature signature,
                                          optional<std::vector<const Module*>>& walkOrder,
                                          const ShaderNaming& naming);

} // namespace orv::glsl
