#pragma once

#include <cstddef>
#include <cstring>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace orv {

/// Where a streaming TextBuffer sends its text, one part after another.
class TextSink {
public:
    /// False when the text could not be written; nothing more is sent then.
    virtual bool write(std::string_view text) = 0;

protected:
    ~TextSink() = default;
};

/// A stream buffer that appends to a string. Unlike a string stream it can
/// reserve room up front and gives its text away without a copy, so a large
/// generated text exists once in memory; or, given a sink, it passes each
/// finished part of the text on and keeps only the part being written.
/// The emission appends to it directly (TextWriter), bypassing the stream.
class TextBuffer final : public std::streambuf {
public:
    explicit TextBuffer(std::size_t reserve = 0) { m_text.reserve(reserve); }
    /// Hands the text to `sink` in parts of `partSize` bytes (the last and
    /// long single pieces may differ); `sink` must outlive the buffer's use.
    TextBuffer(TextSink& sink, std::size_t partSize)
        : m_sink(&sink), m_part(new char[partSize]), m_partSize(partSize)
    {
    }

    void append(const char* text, std::size_t size)
    {
        // An empty piece may come without an address, which memcpy must not see.
        if (size == 0)
            return;
        if (m_sink == nullptr)
            m_text.append(text, size);
        else if (size <= m_partSize - m_partUsed) {
            std::memcpy(m_part.get() + m_partUsed, text, size);
            m_partUsed += size;
        } else
            appendToFullPart(text, size);
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(char c) { append(&c, 1); }

    /// The text; without a sink, all of it.
    std::string take() { return std::move(m_text); }

    /// With a sink: passes the rest on. Whether the sink took every part.
    bool finish()
    {
        passOn(m_part.get(), std::exchange(m_partUsed, 0));
        return m_sinkFailed == false;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            append(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        append(text, static_cast<std::size_t>(count));
        return count;
    }

    // Only tellp: how much text has been written, parts passed on included.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if (offset != 0 || direction != std::ios_base::cur || (which & std::ios_base::out) == 0)
            return pos_type(off_type(-1));
        return pos_type(off_type(m_sink == nullptr ? m_text.size() : m_passedOn + m_partUsed));
    }

private:
    // Once per part: out of line, so that append stays small where it is inlined.
    [[gnu::noinline]] void appendToFullPart(const char* text, std::size_t size)
    {
        passOn(m_part.get(), std::exchange(m_partUsed, 0));
        if (size > m_partSize) {
            passOn(text, size);
            return;
        }
        std::memcpy(m_part.get(), text, size);
        m_partUsed = size;
    }

    void passOn(const char* text, std::size_t size)
    {
        m_passedOn += size;
        if (!m_sinkFailed && size > 0)
            m_sinkFailed = !m_sink->write(std::string_view(text, size));
    }

    std::string m_text;
    TextSink* m_sink = nullptr;
    // The part being written, with a sink.
    std::unique_ptr<char[]> m_part;
    std::size_t m_partSize = 0;
    std::size_t m_partUsed = 0;
    std::size_t m_passedOn = 0;
    bool m_sinkFailed = false;
};

} // namespace orv
