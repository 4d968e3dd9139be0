#pragma once

#include "codegen/languagechecks.h"

namespace orv::wgsl {

using orv::kMaxShaderBytes;
using orv::ShaderNaming;
using orv::ShaderProblem;

/// Wgsl's name rules for the shared checks (codegen/languagechecks.h).
const LanguageNames& getWgslNames();

/// The checks that need nothing but the type (orv::findFunctionProblem), with
/// Wgsl's names.
inline optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming)
{
    return orv::findFunctionProblem(type, naming, getWgslNames());
}

/// Whether generateShader can turn `type` into a WGSL shader
/// (orv::findShaderProblem); with `gradient`, with its gradient function too:
/// then its name, the derivative variables of every port, the functions
/// that the derivative rules call and the number of its functions'
/// parameters (at most 255 in WGSL) are checked as well, and the text may be
/// three times as large.
optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                          const ShaderNaming& naming, bool gradient,
                                          optional<std::vector<const Module*>>& walkOrder);

/// The same without the gradient function.
inline optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                                 const ShaderNaming& naming,
                                                 optional<std::vector<const Module*>>& walkOrder)
{
    return findShaderProblem(type, emission, fullSignature, naming, false, walkOrder);
}

} // namespace orv::wgsl
