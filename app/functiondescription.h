#pragma once

#include <iosfwd>

namespace orv {

struct FunctionDescription;

/// Writes what a host needs to call the shader's function: its name, its
/// parameters (direction, GLSL type, name, an input's default) and the global
/// names the shader defines. As text for people, or as JSON for programs.
/// With `computeShader` (the spirv and msl targets), also the compute shader's
/// interface: its buffer's binding, its push constants' layout, its local size.
void writeFunctionDescription(const FunctionDescription& function, std::ostream& os, bool json,
                              bool computeShader = false);

} // namespace orv
