#pragma once

#include "codegen/usedtypes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

class InputLink;
class Module;
class OutputLink;

/// The functions of Emission::Functions: one per composite type that a graph
/// uses, directly or through other types, named by a prefix and the type's
/// place in an order where every function comes before its callers.
class TypeFunctions {
public:
    /// The functions for the types that what `output` depends on uses, not
    /// looking past `input`. None when a type uses itself (the document reader
    /// refuses such types).
    TypeFunctions(const InputLink& input, const OutputLink& output, const std::string& namePrefix);
    /// The same for the types that `modules` use, in the order of
    /// Module::getDependenciesSorted.
    TypeFunctions(const std::vector<const Module*>& modules, const std::string& namePrefix);

    /// Callee first.
    const std::vector<UsedType>& getTypes() const { return m_types; }
    /// The function name of `type`; null for a type without a function.
    const std::string* findName(const ModuleType& type) const;

private:
    std::vector<UsedType> m_types;
    std::unordered_map<const ModuleType*, std::string> m_names;
};

} // namespace orv
