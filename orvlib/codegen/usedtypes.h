#pragma once

#include "model/builtintype.h"
#include "optional.h"

#include <vector>

namespace orv {

class Module;
class ModuleType;

/// The modules written for the graph of a composite type, in walk order: what
/// its output boundary depends on, not looking past its input boundary.
/// Precondition: `type` is composite.
std::vector<const Module*> getEmittedModules(const ModuleType& type);

/// The built-in types of `modules` and of the emitted modules of every
/// composite type they use, directly or through others, each once: what
/// picks the library parts a shader calls. In no order to rely on. Needs no
/// recursion: types nest many thousands deep.
std::vector<BuiltinType> listUsedBuiltins(const std::vector<const Module*>& modules);

/// The set of a back end's library parts (`Parts`, with `add`) that
/// `partOf(builtin)`, an optional part, gives for the built-ins that `modules`
/// use (listUsedBuiltins).
template <typename Parts, typename PartOf>
Parts findUsedLibraryParts(const std::vector<const Module*>& modules, PartOf&& partOf)
{
    Parts parts;
    for (const BuiltinType builtin : listUsedBuiltins(modules)) {
        if (const auto part = partOf(builtin))
            parts.add(*part);
    }
    return parts;
}

/// `type`, then every composite type that a module of its graph or of theirs
/// has, emitted or not, each once and breadth first: the types whose ports a
/// check reads. Needs no recursion: types nest many thousands deep.
std::vector<const ModuleType*> listTypeAndUsedComposites(const ModuleType& type);

/// A composite type that emitting a graph reaches, with its emitted modules.
struct UsedType {
    const ModuleType* type = nullptr;
    std::vector<const Module*> modules;
};

/// Every composite type that `modules` use, directly or through the emitted
/// modules of other composite types, each once and after every type that it
/// uses: an order in which a function of each type is defined before its
/// callers. Types are met depth first in walk order, so the order depends only
/// on the graphs. Nothing when a type uses itself, directly or through others,
/// since then no such order exists. Needs no recursion: types nest many
/// thousands deep.
optional<std::vector<UsedType>> getUsedTypesCalleeFirst(const std::vector<const Module*>& modules);

} // namespace orv
