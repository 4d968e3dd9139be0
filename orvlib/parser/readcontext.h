#pragma once

// Internal to the reader.

namespace orv {

class DiagnosticSink;
class TypeManager;

/// What every step of reading one document shares.
struct ReadContext {
    TypeManager& typeManager;
    DiagnosticSink& diagnostics;
};

} // namespace orv
