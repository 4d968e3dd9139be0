#pragma once

#include "codegen/languagechecks.h"

namespace orv::hlsl {

using orv::kMaxShaderBytes;
using orv::ShaderNaming;
using orv::ShaderProblem;

/// Hlsl's name rules for the shared checks (codegen/languagechecks.h).
const LanguageNames& getHlslNames();

/// The same for a shader with the gradient function, which calls more
/// functions and has more of the library.
const LanguageNames& getHlslGradientNames();

/// The checks that need nothing but the type (orv::findFunctionProblem), with
/// Hlsl's names.
inline optional<ShaderProblem> findFunctionProblem(const ModuleType& type, const ShaderNaming& naming)
{
    return orv::findFunctionProblem(type, naming, naming.gradient ? getHlslGradientNames() : getHlslNames());
}

/// Whether generateShader can turn `type` into an HLSL shader (orv::findShaderProblem).
inline optional<ShaderProblem> findShaderProblem(const ModuleType& type, Emission emission, bool fullSignature,
                                                 const ShaderNaming& naming,
                                                 optional<std::vector<const Module*>>& walkOrder)
{
    return orv::findShaderProblem(type, emission, fullSignature, naming,
                                  naming.gradient ? getHlslGradientNames() : getHlslNames(), walkOrder);
}

} // namespace orv::hlsl
