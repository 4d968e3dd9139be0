#pragma once

#include "optional.h"

#include <string>

namespace orv {
class ModuleType;
} // namespace orv

namespace orv::render {

/// Why a shader must not go to a GPU driver.
struct DriverLimitProblem {
    /// The message's text after "Error: ".
    std::string reason;
    /// Whether the CPU back end refuses the type for the same reason.
    bool refusedByCpu = false;
};

/// Why the shader of `type` must not go to a GPU driver, or nothing. Drivers
/// expand every type function into its calls, so a shader with calls is
/// judged as its inlined form: a type nested deeper, or expanding to more
/// modules, than the CPU back end compiles is refused with the CPU's message,
/// and one whose inlined text would exceed the generator's limit with the
/// inline form's message. Linear in the graphs of `type` and the types it
/// uses, so it answers long before a driver would have read such a shader.
/// Nothing for a type without the shader's ends, which makes no shader to
/// begin with.
optional<DriverLimitProblem> findDriverLimitProblem(const ModuleType& type);

} // namespace orv::render
