#pragma once

#include "codegen/bodygenerator.h"
#include "codegen/defaultsgenerator.h"

namespace orv {

/// Both module-specific pieces of one module's code block, made for one
/// emission of one module; `generateDefaults` is called before `generateBody`.
class ModuleGenerator : public BodyGenerator, public DefaultsGenerator {};

} // namespace orv
