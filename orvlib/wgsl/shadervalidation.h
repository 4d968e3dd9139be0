#pragma once

#include "codegen/emission.h"
#include "optional.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
class Module;
class ModuleType;
} // namespace orv

namespace orv::wgsl {

// Beyond this a type is refused rather than compiled, as by the GLSL back end.
constexpr std::uint64_t kMaxShaderBytes = std::uint64_t(256) << 20;

/// Why a type cannot become a WGSL shader: the message ("Error: ...", with
/// its line end) and the type it is about (the compiled one or one it uses).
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
};

/// The checks that need nothing but the type: the position and the height,
/// their components, the prefix, the function's (or the type's) name and the
/// type's own port names, each a usable WGSL name (isUsableWgslName).
optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming);

/// Whether generateShader can turn `type` into a WGSL shader: the checks of
/// findFunctionProblem, then the port names of every composite type it uses,
/// the nesting of the inlined types and the size of the text. When the checks
/// reach the size, `walkOrder` is the order of the function's modules.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming,
                                          optional<std::vector<const Module*>>& walkOrder);

} // namespace orv::wgsl
