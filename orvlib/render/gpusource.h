#pragma once

#include "optional.h"
#include "render/glapi.h"
#include "render/heightsource.h"
#include "render/shadersource.h"

#include <string>

namespace orv::render {

// The GPU's part of rendering, behind a header without GL: gpusource.cpp in a
// build with OpenGL (ORV_WITH_GL), gpuunavailable.cpp in one without, where
// every render is the CPU's.

/// Whether this build renders on the GPU at all.
bool isGpuRendererBuilt();

/// The GL_RENDERER name of a context of `api` (for example "llvmpipe (LLVM
/// 15.0.6, 256 bits)"), or nothing, with the reason in `why`, when no EGL or
/// GL driver offers one or the build has no GL.
optional<std::string> findGpuRenderer(GlApi api, std::string& why);

/// Computes the heights of the height function `functionName` of
/// `shaderText`, written for `version` and called as `call` says, on the GPU (see HeightRenderer):
/// makes the renderer when first called, notes "Renderer: " and its
/// GL_RENDERER string, and renders the grid, and the grids of later calls
/// with the same renderer; an error for a shader that does not compile
/// or link, no driver, or a GL failure.
HeightSource makeGpuSource(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                           const HeightCall& call);

} // namespace orv::render
