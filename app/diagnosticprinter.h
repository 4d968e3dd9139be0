#pragma once

#include "diagnostics.h"

#include <iosfwd>
#include <string>

namespace orv {

/// Writes diagnostics as the command line's option forms show them: each line
/// that a message with a place begins starts with that place,
/// "DOCUMENT:LINE:COLUMN: " for a JSON syntax error,
/// "DOCUMENT: at /json/pointer: " for the others, and "DOCUMENT: " for one
/// about the whole document (the pointer ""). Messages without a place, the
/// notes among them, are written as they are.
class DiagnosticPrinter : public DiagnosticSink {
public:
    DiagnosticPrinter(std::ostream& os, std::string documentName);

    void print(const Diagnostic& diagnostic);
    void report(Diagnostic diagnostic) override { print(diagnostic); }

private:
    std::ostream& m_os;
    std::string m_documentName;
    // A message without a line end runs on into the next one, which then
    // gets no prefix of its own.
    bool m_atLineStart = true;
};

} // namespace orv
