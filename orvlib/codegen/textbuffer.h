#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace orv {

/// A stream buffer that appends to a string it hands over at the end. Unlike a
/// string stream it can reserve room up front and gives its text away without
/// a copy, so a large generated text exists once in memory.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::size_t reserve = 0) { m_text.reserve(reserve); }

    std::string take() { return std::move(m_text); }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        m_text.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string m_text;
};

} // namespace orv
