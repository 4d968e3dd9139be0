#pragma once

#include "diagnostics.h"
#include "model/typemanager.h"
#include "optional.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

class ModuleType;

/// Reads a terrain document into a TypeManager holding the built-in types and
/// the document's module types, registered in dependency order.
class DocumentParser {
public:
    /// Reports to `diagnostics`. With `hints`, messages also tell what may
    /// have been meant, and warnings tell of members that no document element
    /// has and of module names used twice.
    explicit DocumentParser(DiagnosticSink& diagnostics, bool hints = false);

    /// Empty, after its messages, when the document as a whole is unusable. A module type that fails on its own is reported and
    /// left out; the others are still read. The JSON value must take the
    /// whole text, but for white space after it (a NUL byte is no end).
    optional<std::unique_ptr<TypeManager>> parseDocument(std::string text);

    /// The type registered from position 0 of "moduleTypes" by the last
    /// parseDocument; null when it was not registered (its parse failed or its
    /// name was taken) or the document was rejected. Valid while the returned
    /// TypeManager lives.
    const ModuleType* getPrimaryType() const { return m_primaryType; }

    /// The position in "moduleTypes" that a type registered by the last
    /// parseDocument was read from.
    optional<int> getTypePosition(const ModuleType& type) const;

    /// The positions in its "modules" of the modules of a type registered by
    /// the last parseDocument, in the order of its graph after the boundary
    /// modules (which puts every module after those it links to); null when
    /// that is the document's order.
    const std::vector<unsigned>* getModuleOrder(const ModuleType& type) const;

    /// The number of elements of "moduleTypes" that the last parseDocument
    /// read, registered or not.
    std::size_t getTypeCount() const { return m_typeCount; }

private:
    DiagnosticSink& m_diagnostics;
    bool m_hints;
    const ModuleType* m_primaryType = nullptr;
    std::size_t m_typeCount = 0;
    std::unordered_map<const ModuleType*, int> m_typePositions;
    std::unordered_map<const ModuleType*, std::vector<unsigned>> m_moduleOrders;
};

} // namespace orv
