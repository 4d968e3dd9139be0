#include "codegen/bodytemplate.h"

#include "codegen/textwriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace orv {

namespace {

constexpr char kMarker = '\x01';
// Enough for every non-negative 64-bit number.
constexpr std::size_t kMarkedDigits = 19;
constexpr std::size_t kMarkedSize = 1 + kMarkedDigits;

// The number in decimal digits, in `buffer`.
std::string_view formatNumber(char (&buffer)[kMarkedSize], std::int64_t number)
{
    const char* end = std::to_chars(std::begin(buffer), std::end(buffer), number).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

// The marked identifier, in `buffer`.
std::string_view formatMarked(char (&buffer)[kMarkedSize], std::int64_t number)
{
    char digitBuffer[kMarkedSize];
    const std::string_view digits = formatNumber(digitBuffer, number);
    buffer[0] = kMarker;
    const std::size_t zeros = kMarkedDigits - digits.size();
    std::memset(buffer + 1, '0', zeros);
    std::memcpy(buffer + 1 + zeros, digits.data(), digits.size());
    return std::string_view(buffer, kMarkedSize);
}

// Each identifier of one written body, spelt once before the holes are
// filled: most are written in more than one hole.
class SpeltIdentifiers {
public:
    SpeltIdentifiers(std::int64_t firstId, std::int64_t count, IdSpelling spelling)
        : m_slotSize(spelling.marked ? kMarkedSize : spelling.prefix.size() + kMarkedDigits),
          m_text(static_cast<std::size_t>(count) * m_slotSize), m_sizes(static_cast<std::size_t>(count))
    {
        for (std::size_t index = 0; index < m_sizes.size(); ++index) {
            char* slot = m_text.data() + index * m_slotSize;
            const std::int64_t number = firstId + static_cast<std::int64_t>(index);
            char buffer[kMarkedSize];
            const std::string_view spelt = spelling.marked ? formatMarked(buffer, number) : formatNumber(buffer, number);
            const std::size_t prefixSize = spelling.marked ? 0 : spelling.prefix.size();
            std::copy_n(spelling.prefix.data(), prefixSize, slot);
            std::copy_n(spelt.data(), spelt.size(), slot + prefixSize);
            m_sizes[index] = prefixSize + spelt.size();
        }
    }

    std::string_view operator[](std::int64_t index) const
    {
        const auto at = static_cast<std::size_t>(index);
        return std::string_view(m_text.data() + at * m_slotSize, m_sizes[at]);
    }

private:
    std::size_t m_slotSize;
    std::vector<char> m_text;
    std::vector<std::size_t> m_sizes;
};

// The number of the marked identifier that starts `marked`, which holds at
// least kMarkedSize bytes; negative when the digits are not all digits.
std::int64_t readMarkedNumber(std::string_view marked)
{
    std::int64_t number = -1;
    const char* digits = marked.data() + 1;
    const auto [end, error] = std::from_chars(digits, digits + kMarkedDigits, number);
    return error == std::errc() && end == digits + kMarkedDigits ? number : -1;
}

} // namespace

std::string markIdentifier(std::int64_t number)
{
    char buffer[kMarkedSize];
    return std::string(formatMarked(buffer, number));
}

optional<BodyTemplate> BodyTemplate::fromRecording(std::string_view recorded, std::int64_t firstId,
                                                   std::int64_t idCount)
{
    BodyTemplate result;
    result.m_idCount = idCount;
    result.m_text.reserve(recorded.size());
    std::size_t position = 0;
    while (true) {
        const std::size_t marker = recorded.find(kMarker, position);
        result.m_text.append(recorded, position, marker - position);
        if (marker == std::string_view::npos)
            break;
        if (recorded.size() - marker < kMarkedSize)
            return nullopt;
        const std::int64_t index = readMarkedNumber(recorded.substr(marker)) - firstId;
        if (index < 0 || index >= idCount)
            return nullopt;
        result.m_holes.push_back({result.m_text.size(), index});
        position = marker + kMarkedSize;
    }
    result.m_text.shrink_to_fit();
    return result;
}

void BodyTemplate::write(std::ostream& os, std::int64_t firstId, IdSpelling spelling) const
{
    const SpeltIdentifiers identifiers(firstId, m_idCount, spelling);
    TextWriter out(os);
    const char* text = m_text.data();
    std::size_t position = 0;
    for (const Hole& hole : m_holes) {
        out << std::string_view(text + position, hole.textEnd - position) << identifiers[hole.idIndex];
        position = hole.textEnd;
    }
    out << std::string_view(text + position, m_text.size() - position);
}

} // namespace orv
