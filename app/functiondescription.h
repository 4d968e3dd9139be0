#pragma once

#include "target.h"

#include <iosfwd>

namespace orv {

struct FunctionDescription;

/// Writes what a host needs to call the shader's function: its name, its
/// parameters (direction, type in the target's language, name, an input's
/// default) and the global names the shader defines. As text for people, or
/// as JSON for programs. For the spirv and msl targets, also the compute
/// shader's interface: its buffers' bindings (the gradients' too, with the
/// gradient function), its push constants' layout, its local size; the
/// function it calls is GLSL's.
void writeFunctionDescription(const FunctionDescription& function, std::ostream& os, bool json,
                              Language language = Language::Glsl);

} // namespace orv
