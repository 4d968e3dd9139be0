#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace orv {

/// Where a streaming TextBuffer sends its text, one part after another.
class TextSink {
public:
    /// False when the text could not be written; nothing more is sent then.
    virtual bool write(std::string_view text) = 0;

protected:
    ~TextSink() = default;
};

/// Hands each part to a stream until it fails.
class StreamSink : public TextSink {
public:
    explicit StreamSink(std::ostream& out) : m_out(out) {}

    bool write(std::string_view text) override
    {
        return bool(m_out.write(text.data(), static_cast<std::streamsize>(text.size())));
    }

private:
    std::ostream& m_out;
};

/// The part size of a text streamed to a sink: small enough to stay in the
/// processor's cache between generating a part and writing it, large enough
/// that the writes are few.
constexpr std::size_t kStreamedPartSize = std::size_t(256) << 10;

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
    TextBuffer(TextSink& sink, std::size_t partSize);

    // The emission appends millions of short pieces, most of a size known
    // where they are written: the common case is a bounds test and a copy,
    // inlined at the caller.
    void append(const char* text, std::size_t size)
    {
        // An empty piece may come without an address, which memcpy must not see.
        if (size != 0 && size <= static_cast<std::size_t>(m_limit - m_cursor)) {
            copyInto(m_cursor, text, size);
            m_cursor += size;
        } else if (size != 0) {
            appendBeyondRoom(text, size);
        }
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(char c)
    {
        if (m_cursor != m_limit)
            *m_cursor++ = c;
        else
            appendBeyondRoom(&c, 1);
    }

    /// The text; without a sink, all of it.
    std::string take();

    /// With a sink: passes the rest on. Whether the sink took every part.
    bool finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

    // Only tellp: how much text has been written, parts passed on included.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;

private:
    // Names and identifiers are a few bytes of a size known only when they
    // come: up to 16 bytes, two overlapping moves each, without a call.
    // (Each of them through memcpy: GCC 12 with the sanitizers dropped one of
    // three single-byte stores.)
    static void copyInto(char* target, const char* text, std::size_t size)
    {
        if (size > 16) {
            std::memcpy(target, text, size);
        } else if (size >= 8) {
            copyOverlapping<std::uint64_t>(target, text, size);
        } else if (size >= 4) {
            copyOverlapping<std::uint32_t>(target, text, size);
        } else if (size >= 2) {
            copyOverlapping<std::uint16_t>(target, text, size);
        } else {
            *target = *text;
        }
    }

    // In registers: the writes are inlined all over the emission, and arrays
    // there would grow the frames of its recursion.
    template <typename Word>
    static void copyOverlapping(char* target, const char* text, std::size_t size)
    {
        Word head;
        Word tail;
        std::memcpy(&head, text, sizeof head);
        std::memcpy(&tail, text + size - sizeof tail, sizeof tail);
        std::memcpy(target, &head, sizeof head);
        std::memcpy(target + size - sizeof tail, &tail, sizeof tail);
    }

    void appendBeyondRoom(const char* text, std::size_t size);
    void growText(std::size_t atLeast);
    void passOn(const char* text, std::size_t size);
    std::size_t writtenToText() const { return static_cast<std::size_t>(m_cursor - &m_text[0]); }

    // Without a sink the text is written in place: the string grows by a
    // stretch at a time and the cursor runs through the stretch. With a sink
    // the cursor runs through the part.
    std::string m_text;
    TextSink* m_sink = nullptr;
    std::unique_ptr<char[]> m_part;
    std::size_t m_partSize = 0;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
    // With a sink: the bytes of the parts passed on.
    std::size_t m_passedOn = 0;
    bool m_sinkFailed = false;
};

} // namespace orv
