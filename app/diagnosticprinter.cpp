/*
 * Prefixes a message with its place only at a line start, a state carried from one call to the
 * next.
 */
#include "diagnosticprinter.h"

#include "printablename.h"

#include <ostream>
#include <utility>

namespace orv {

DiagnosticPrinter::DiagnosticPrinter(std::ostream& os, std::string documentName)
    : m_os(os), m_documentName(std::move(documentName))
{
}

void DiagnosticPrinter::print(const Diagnostic& diagnostic)
{
    if (m_atLineStart) {
        const PrintableName document{m_documentName};
        // A position wins over a pointer when a message has both.
        if (diagnostic.position)
            m_os << document << ":" << diagnostic.position->line << ":" << diagnostic.position->column << ": ";
        else if (diagnostic.jsonPointer && diagnostic.jsonPointer->empty())
            m_os << document << ": ";
        else if (diagnostic.jsonPointer)
            m_os << document << ": at " << PrintableName{*diagnostic.jsonPointer} << ": ";
    }
    m_os << diagnostic.text;
    // An empty text leaves the state as it was, and back() needs at least one character.
    if (!diagnostic.text.empty())
        m_atLineStart = diagnostic.text.back() == '\n';
}

} // namespace orv
