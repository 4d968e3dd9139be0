#pragma once

#include "model/builtintype.h"

#include <memory>
#include <vector>

namespace orv {

class ModuleType;

/// Every built-in type of the catalogue, freshly built, in catalogue order;
/// each knows its identity (ModuleType::getBuiltin).
std::vector<std::unique_ptr<ModuleType>> createBuiltinTypes();

} // namespace orv
