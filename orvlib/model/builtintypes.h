#pragma once

#include <memory>
#include <vector>

namespace orv {

class ModuleType;

/// The 31 primitive types of the catalogue, freshly built, in catalogue order.
std::vector<std::unique_ptr<ModuleType>> createBuiltinTypes();

} // namespace orv
