/*
 * Cuts a recorded body into fixed text and holes, and writes it out again with other identifiers
 * in the holes. IdSpelling spells a number either as prefix and digits or in a marked form of
 * fixed width. fromRecording finds the marked forms and keeps each one's distance from the first
 * identifier, and write adds that distance to a new first identifier. Reading back depends on the
 * exact width and zero padding that IdSpelling::write gives the marked form.
 */
#include "codegen/bodytemplate.h"

#include "codegen/textwriter.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace orv {

namespace {

constexpr char kMarker = '\x01';
// Enough for every non-negative 64-bit number.
constexpr std::size_t kMarkedDigits = 19;
constexpr std::size_t kMarkedSize = 1 + kMarkedDigits;

// Each identifier of one written body, spelt once before the holes are
// filled: most are written in more than one hole.
class SpeltIdentifiers {
public:
    SpeltIdentifiers(std::int64_t firstId, std::int64_t count, IdSpelling spelling)
        : m_slotSize(spelling.getMaxSize()), m_text(static_cast<std::size_t>(count) * m_slotSize),
          m_sizes(static_cast<std::size_t>(count))
    {
        // Every identifier gets a slot of the largest size: with the prefix "id_" that is 3 + 19 =
        // 22 bytes, so index 2 starts at byte 44 and m_sizes[2] tells how much of it is used.
        for (std::size_t index = 0; index < m_sizes.size(); ++index)
            m_sizes[index] = spelling.write(m_text.data() + index * m_slotSize, firstId + std::int64_t(index));
    }

    // The view points into m_text, so it must not outlive this object.
    std::string_view operator[](std::int64_t index) const
    {
        const auto at = static_cast<std::size_t>(index);
        return std::string_view(m_text.data() + at * m_slotSize, m_sizes[at]);
    }

private:
    // Stays declared before m_text: members are initialised in this order, and m_text is sized
    // from it.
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
    // Nineteen digits can exceed the 64-bit range, and from_chars then reports an error; a
    // non-digit stops it early, which the comparison of `end` catches.
    return error == std::errc() && end == digits + kMarkedDigits ? number : -1;
}

} // namespace

std::size_t IdSpelling::getMaxSize() const
{
    return marked ? kMarkedSize : prefix.size() + kMarkedDigits;
}

std::size_t IdSpelling::write(char* slot, std::int64_t number) const
{
    char digits[kMarkedDigits];
    const char* digitsEnd = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const auto digitCount = static_cast<std::size_t>(digitsEnd - digits);
    if (!marked) {
        std::copy_n(prefix.data(), prefix.size(), slot);
        std::copy_n(digits, digitCount, slot + prefix.size());
        return prefix.size() + digitCount;
    }
    slot[0] = kMarker;
    // Zeros on the left keep the width constant: 42 becomes the marker, seventeen zeros and "42".
    std::fill_n(slot + 1, kMarkedDigits - digitCount, '0');
    std::copy_n(digits, digitCount, slot + kMarkedSize - digitCount);
    return kMarkedSize;
}

std::string IdSpelling::spell(std::int64_t number) const
{
    // On the stack where it fits: a short identifier then makes no
    // allocation at all, its string holding it in place.
    char buffer[64];
    if (getMaxSize() <= sizeof buffer)
        return std::string(buffer, write(buffer, number));
    // Reached when the prefix is longer than 64 - 19 = 45 bytes. The string starts at full size
    // because write needs the room, and is then cut to what was used.
    std::string spelt(getMaxSize(), '\0');
    spelt.resize(write(spelt.data(), number));
    return spelt;
}

std::string markIdentifier(std::int64_t number)
{
    return IdSpelling{{}, true}.spell(number);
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
        // Without a further marker the count is far too large and append stops at the end of the
        // recording, so the last run is added before the loop ends.
        result.m_text.append(recorded, position, marker - position);
        if (marker == std::string_view::npos)
            break;
        if (recorded.size() - marker < kMarkedSize)
            return nullopt;
        const std::int64_t index = readMarkedNumber(recorded.substr(marker)) - firstId;
        if (index < 0 || index >= idCount)
            return nullopt;
        // The position counts fixed text only: "a=", marked 12 and ";" with firstId 10 give the
        // text "a=;" and the hole {2, 2}. Adjacent holes share one position.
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
    // The text after the last hole, or the whole text when there are no holes.
    out << std::string_view(text + position, m_text.size() - position);
}

} // namespace orv
