#pragma once

#include <functional>
#include <vector>

namespace orv {

class Module;

/// Which neighbours a walk follows: the sources of a module's linked inputs
/// (upstream), or the owners of the inputs linked to its outputs (downstream).
enum class WalkDirection { Upstream, Downstream };

/// Appends the neighbours of `module` in link order: upstream, one per linked
/// input in input order; downstream, one per linked input of each output in
/// output order and order of linking. A neighbour may occur more than once,
/// and the module itself may be among them; the walks make no difference.
void appendNeighbours(const Module& module, WalkDirection direction, std::vector<Module*>& neighbours);

/// Calls `visit` once on every module reachable from `start` (excluded), each
/// after every module reachable from it that was not reached before. An
/// explicit stack keeps long chains off the call stack; cycles end the walk
/// at modules already reached.
void walkPostOrder(const Module& start, WalkDirection direction, const std::function<void(Module&)>& visit);

} // namespace orv
