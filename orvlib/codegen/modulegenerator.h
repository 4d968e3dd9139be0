#pragma once

#include "codegen/bodygenerator.h"
#include "codegen/defaultsgenerator.h"

namespace orv {

/// Both module-specific pieces of one module's code block. Made for one
/// emission of one module, one per module of a text, so from recycled
/// storage; `generateDefaults` is called before `generateBody`.
class ModuleGenerator : public BodyGenerator, public DefaultsGenerator {};

} // namespace orv
