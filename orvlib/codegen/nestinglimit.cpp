/*
 * Builds the refusal message from kMaxNestingDepth itself, so text and limit agree.
 */
#include "codegen/nestinglimit.h"

namespace orv {

std::string describeTooDeepNesting()
{
    return "Module types nest deeper than " + std::to_string(kMaxNestingDepth) + " levels";
}

} // namespace orv
