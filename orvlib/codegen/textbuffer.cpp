/*
 * Collects appended text in a growing string or, given a sink, in one fixed part that is passed on
 * when the next piece does not fit. Appends fill the room between m_cursor and m_limit;
 * appendBeyondRoom makes more in both modes. At the end, take trims the string, while finish
 * flushes the pending part.
 */
#include "codegen/textbuffer.h"

#include <algorithm>

namespace orv {

namespace {

// Without a sink, how much the string grows at a time: the stretch is
// zero-filled first, so it stays small enough to be in the cache when written.
constexpr std::size_t kTextStretch = std::size_t(64) << 10;

} // namespace

TextBuffer::TextBuffer(TextSink& sink, std::size_t partSize)
    : m_sink(&sink), m_part(new char[partSize]), m_partSize(partSize), m_cursor(m_part.get()),
      m_limit(m_part.get() + partSize)
{
}

std::string TextBuffer::take()
{
    // Cuts off the unused, zero-filled end of the stretch; a null cursor means that no stretch is
    // open.
    if (m_sink == nullptr && m_cursor != nullptr)
        m_text.resize(writtenToText());
    m_cursor = m_limit = nullptr;
    return std::move(m_text);
}

bool TextBuffer::finish()
{
    passOn(m_part.get(), static_cast<std::size_t>(m_cursor - m_part.get()));
    m_cursor = m_part.get();
    return m_sinkFailed == false;
}

TextBuffer::int_type TextBuffer::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        append(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize TextBuffer::xsputn(const char* text, std::streamsize count)
{
    append(text, static_cast<std::size_t>(count));
    return count;
}

TextBuffer::pos_type TextBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode which)
{
    if (offset != 0 || direction != std::ios_base::cur || (which & std::ios_base::out) == 0)
        return pos_type(off_type(-1));
    if (m_sink != nullptr)
        return pos_type(off_type(m_passedOn + static_cast<std::size_t>(m_cursor - m_part.get())));
    return pos_type(off_type(m_cursor != nullptr ? writtenToText() : m_text.size()));
}

void TextBuffer::appendBeyondRoom(const char* text, std::size_t size)
{
    if (m_sink == nullptr) {
        growText(size);
        std::memcpy(m_cursor, text, size);
        m_cursor += size;
        return;
    }
    // With 90 bytes held in a part of 100, a piece of 20 sends the 90 out and starts the part
    // anew; a piece of 150 follows the 90 directly, which keeps the order.
    passOn(m_part.get(), static_cast<std::size_t>(m_cursor - m_part.get()));
    m_cursor = m_part.get();
    if (size > m_partSize) {
        passOn(text, size);
        return;
    }
    std::memcpy(m_cursor, text, size);
    m_cursor += size;
}

void TextBuffer::growText(std::size_t atLeast)
{
    // Resizing may move the string, so the position is kept as an offset and both pointers are set
    // again.
    const std::size_t written = m_cursor != nullptr ? writtenToText() : m_text.size();
    m_text.resize(written + std::max(atLeast, kTextStretch));
    m_cursor = &m_text[0] + written;
    m_limit = &m_text[0] + m_text.size();
}

void TextBuffer::passOn(const char* text, std::size_t size)
{
    // Counted even after a failure, so tellp keeps advancing.
    m_passedOn += size;
    if (!m_sinkFailed && size > 0)
        m_sinkFailed = !m_sink->write(std::string_view(text, size));
}

} // namespace orv
