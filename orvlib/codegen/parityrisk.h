#pragma once

#include <string>
#include <vector>

namespace orv {

class Module;
class ModuleType;

/// An input of a module whose constant value leaves the GPU's heights
/// undefined (outside the domain GLSL defines for a built-in function), or
/// lets them differ from those of the CPU evaluator, which follows the
/// shader's text exactly where the GPU's rounding does not.
struct ParityRisk {
    /// The type whose graph holds the module.
    const ModuleType* owner = nullptr;
    const Module* module = nullptr;
    /// The input the warning is about: one that the document sets.
    std::string inputName;
    /// "Warning: ...", with its line end.
    std::string text;
};

/// The risks among the modules that the shader of `type` computes: those
/// written for its graph and for the graphs of the types it uses, each type
/// once, in walk order. An input is a known constant when it is unlinked, or
/// linked to a short chain of constant1 modules that ends in an unlinked
/// value; a value that depends on the caller of a type is not known.
std::vector<ParityRisk> findParityRisks(const ModuleType& type);

} // namespace orv
