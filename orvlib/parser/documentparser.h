#pragma once

#include "model/typemanager.h"
#include "optional.h"

#include <memory>
#include <string>

namespace orv {

class ModuleType;

/// Reads a terrain document into a TypeManager holding the built-in types and
/// the document's module types, registered in dependency order.
class DocumentParser {
public:
    /// Empty, after its messages on standard error, when the document as a
    /// whole is unusable. A module type that fails on its own is reported and
    /// left out; the others are still read. The text ends at its first NUL.
    optional<std::unique_ptr<TypeManager>> parseDocument(std::string text);

    /// The type registered from position 0 of "moduleTypes" by the last
    /// parseDocument; null when it was not registered (its parse failed or its
    /// name was taken) or the document was rejected. Valid while the returned
    /// TypeManager lives.
    const ModuleType* getPrimaryType() const { return m_primaryType; }

private:
    const ModuleType* m_primaryType = nullptr;
};

} // namespace orv
