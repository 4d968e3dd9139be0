#pragma once

#include "diagnostics.h"
#include "model/typemanager.h"
#include "optional.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace orv {

class ModuleType;

/// Reads a terrain document into a TypeManager holding the built-in types and
/// the document's module types, registered in dependency order.
class DocumentParser {
public:
    /// Reports to `diagnostics`.
    explicit DocumentParser(DiagnosticSink& diagnostics);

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

private:
    DiagnosticSink& m_diagnostics;
    const ModuleType* m_primaryType = nullptr;
    std::unordered_map<const ModuleType*, int> m_typePositions;
};

} // namespace orv
