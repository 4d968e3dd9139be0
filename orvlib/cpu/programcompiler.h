#pragma once

#include "codegen/nestinglimit.h"
#include "cpu/program.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {
class InputLink;
class OutputLink;
} // namespace orv

namespace orv::cpu {

/// Why a graph could not be made into a program; the message says which
/// module or port is at fault.
class CompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Beyond this a graph is refused rather than compiled: the program would not
/// fit in memory (types that each use the next twice, forty levels deep).
/// Types nested deeper than kMaxNestingDepth are refused too, with
/// describeTooDeepNesting: the nested walks would not fit on the stack.
constexpr std::size_t kMaxModuleInstances = std::size_t(1) << 20;
using orv::kMaxNestingDepth;

/// The message of a graph refused for its size, as CompileError says it: for
/// a caller that checks a graph against the limit beforehand.
std::string describeTooManyModules();

/// The program that computes the value of `height` from a position fed into
/// `position` (dimension 2 and 1), walking the graph as the shader generation
/// does: the same modules in the same order, composite types expanded in
/// place, inputs that are neither bound nor linked at their unlinked values.
/// Throws CompileError.
Program compileProgram(const InputLink& position, const OutputLink& height);

/// The program of compileProgram(position, height) that also computes the
/// height's derivatives: its results are the height (the same operations on
/// the same operands, so the same bits), d/dpos.x and d/dpos.y. Into
/// `heldInputs`, when given: each module input that varies with the position
/// but whose derivative its built-in's rule holds constant ("module "m" of
/// type "fbm2", input "lacunarity""), where the gradient is not the height's.
/// Throws CompileError as compileProgram does.
Program compileGradientProgram(const InputLink& position, const OutputLink& height,
                               std::vector<std::string>* heldInputs = nullptr);

/// The program of compileGradientProgram(position, height) fed by the values
/// of `inputs`, as compileProgram(inputs, outputs) is: the inputs after the
/// position are parameters, constant over the plane, so that the derivatives
/// are along the position alone. Its results are the height, d/dpos.x and
/// d/dpos.y, the height by the operations of compileProgram(inputs, {height}).
Program compileGradientProgram(const std::vector<const InputLink*>& inputs, const OutputLink& height,
                               std::vector<std::string>* heldInputs = nullptr);

/// The program that computes every one of `outputs`, in order (the first the
/// height, of dimension 1), from values fed into `inputs` (the first the
/// position, of dimension 2), which must be the input links of one module in
/// their order: the program's input slots hold their components one after
/// another, its results the outputs' components. Throws CompileError.
Program compileProgram(const std::vector<const InputLink*>& inputs, const std::vector<const OutputLink*>& outputs);

} // namespace orv::cpu
