#pragma once

#include "support/runorv.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvtest {

/// A run of `orv` whose exit status promised what its output does not hold.
struct StatusBreach {
    std::size_t index; // of the run in the list checked
    std::string reason;
};

/// Checks what every exit status of `orv` promises: 0, that standard output is
/// the progress line and a shader that glslangValidator accepts as a fragment
/// shader for "#version 330 core" and for "#version 450" under Vulkan rules;
/// 1, that standard output holds the progress line and nothing else. Any
/// other status breaks the promise. Shaders longer than `maxValidatedBytes`
/// are not given to the validator; `unvalidated`, when given, counts them.
std::vector<StatusBreach> findStatusBreaches(const std::vector<DocumentRun>& runs,
                                             std::size_t maxValidatedBytes = std::size_t(4) << 20,
                                             std::size_t* unvalidated = nullptr);

} // namespace orvtest
