#pragma once

#include "api.h"
#include "optional.h"

#include <cstddef>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace orv {

/// Errors end a run; warnings tell of a doubtful result; notes tell what a
/// run did (the renderer it used, the heights it wrote), nothing wrong.
enum class Severity { Error, Warning, Note };

/// A place in a document's text: the byte offset and, counted from 1, the
/// line and the byte within the line.
struct TextPosition {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;
};

/// One message of a run. `text` is exactly what the command line writes,
/// line end included; a text without one runs on into the next message.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::string text;
    /// The JSON pointer of the document element the message is about.
    optional<std::string> jsonPointer;
    /// Where in the text a JSON syntax error is.
    optional<TextPosition> position;
};

/// Where the reader and the compilation run send their messages.
class ORV_API DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void report(Diagnostic diagnostic) = 0;

    void error(std::string text, optional<std::string> jsonPointer = nullopt)
    {
        report({Severity::Error, std::move(text), std::move(jsonPointer), nullopt});
    }
    void warning(std::string text, optional<std::string> jsonPointer = nullopt)
    {
        report({Severity::Warning, std::move(text), std::move(jsonPointer), nullopt});
    }
    void note(std::string text, optional<std::string> jsonPointer = nullopt)
    {
        report({Severity::Note, std::move(text), std::move(jsonPointer), nullopt});
    }
};

/// Writes each text to standard error as it comes, for a caller that wants
/// that; the library itself never reports anywhere but to the sink it is given.
class ORV_API StderrSink : public DiagnosticSink {
public:
    void report(Diagnostic diagnostic) override { std::cerr << diagnostic.text << std::flush; }
};

inline DiagnosticSink& stderrSink()
{
    static StderrSink sink;
    return sink;
}

/// Keeps every message, in order, for the caller to show.
class ORV_API DiagnosticList : public DiagnosticSink {
public:
    void report(Diagnostic diagnostic) override { m_diagnostics.push_back(std::move(diagnostic)); }

    const std::vector<Diagnostic>& get() const { return m_diagnostics; }
    std::vector<Diagnostic> take() { return std::move(m_diagnostics); }

private:
    std::vector<Diagnostic> m_diagnostics;
};

/// Forwards every message to another sink, placing the errors and warnings
/// that name no place of their own at `jsonPointer`: for a part that knows no
/// document. Notes, which tell of the run rather than of the document, stay
/// as they are.
class ORV_API PlacingSink : public DiagnosticSink {
public:
    PlacingSink(DiagnosticSink& target, std::string jsonPointer)
        : m_target(target), m_jsonPointer(std::move(jsonPointer))
    {
    }

    void report(Diagnostic diagnostic) override
    {
        if (diagnostic.severity != Severity::Note && !diagnostic.jsonPointer && !diagnostic.position)
            diagnostic.jsonPointer = m_jsonPointer;
        m_target.report(std::move(diagnostic));
    }

private:
    DiagnosticSink& m_target;
    std::string m_jsonPointer;
};

/// The parts written one after another, as a message text. Numbers are
/// written in the classic locale whatever the process chose.
template <typename... Parts>
std::string composeText(const Parts&... parts)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    (text << ... << parts);
    return text.str();
}

} // namespace orv
