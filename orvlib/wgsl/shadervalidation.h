#pragma once

#include "codegen/languagechecks.h"

namespace orv::wgsl {

using orv::kMaxShaderBytes;
using orv::ShaderNaming;
using orv::ShaderProblem;

/// Wgsl's name rules for the shared checks (codegen/languagechecks.h).
const LanguageNames& getWgslNames();

/// The same for a shader with the gradient function, which calls more
/// functions and has more of the library.
const LanguageNames& getWgslGradientNames();

/// The checks that need nothing but the type (orv::findFunctionProblem), with
/// Wgsl's names.
inline optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming)
{
    return orv::findFunctionProblem(type, naming, naming.gradient ? getWgslGradientNames() : getWgslNames());
}

/// Whether generateShader can turn `type` into a WGSL shader
/// (orv::findShaderProblem); with `naming.gradient`, also whether its
/// gradient functions take at most WGSL's 255 parameters.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming,
                                          optional<std::vector<const Module*>>& walkOrder);

} // namespace orv::wgsl
