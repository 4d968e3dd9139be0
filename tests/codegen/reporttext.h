#pragma once

#include "diagnostics.h"

#include <string>

namespace orvtest {

/// The texts of the messages reported to it, one after another.
class ReportText : public orv::DiagnosticSink {
public:
    void report(orv::Diagnostic diagnostic) override { m_text += diagnostic.text; }

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace orvtest
