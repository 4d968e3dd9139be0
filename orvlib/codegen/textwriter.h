#pragma once

#include "codegen/textbuffer.h"
#include "printablename.h"

#include <ostream>
#include <string_view>
#include <typeinfo>

namespace orv {

/// Writes the generated text to a stream: straight into its TextBuffer when
/// it has one, as the shader assembly gives it, with no per-token stream
/// call; through the stream itself otherwise. Made per statement or block, so
/// that a caller's stream of any kind gets exactly the same bytes.
class TextWriter {
public:
    explicit TextWriter(std::ostream& os) : m_os(os), m_buffer(findTextBuffer(os)) {}

    TextWriter& operator<<(std::string_view text)
    {
        if (m_buffer)
            m_buffer->append(text);
        else
            m_os.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
    }

    TextWriter& operator<<(char c)
    {
        if (m_buffer)
            m_buffer->append(c);
        else
            m_os.put(c);
        return *this;
    }

    /// The name in runs of bytes, each escape as one piece.
    TextWriter& operator<<(PrintableName printable)
    {
        // Names are short and almost never need an escape: one piece then.
        if (isPrintableAsIs(printable.name))
            return *this << printable.name;
        forEachPrintablePiece(printable, [this](std::string_view piece) { *this << piece; });
        return *this;
    }

private:
    static TextBuffer* findTextBuffer(std::ostream& os)
    {
        // A stream that failed writes nothing: it keeps doing so.
        std::streambuf* buffer = os.rdbuf();
        if (buffer == nullptr || !os.good() || typeid(*buffer) != typeid(TextBuffer))
            return nullptr;
        return static_cast<TextBuffer*>(buffer);
    }

    std::ostream& m_os;
    TextBuffer* m_buffer;
};

} // namespace orv
