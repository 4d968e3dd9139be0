#pragma once

#include "optional.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

/// How the identifiers of a written text read: the generator's prefix and
/// the number, or, inside a recording, marked: the byte 0x01 and the number in
/// 19 decimal digits, so that the recording finds every one of them again by
/// its marker and reads its number, whatever text surrounds it. The one
/// spelling of both the generator's drawn identifiers and a template's holes.
struct IdSpelling {
    std::string_view prefix;
    bool marked = false;

    /// The most bytes that `write` puts down.
    std::size_t getMaxSize() const;
    /// Writes identifier `number` (not negative) at `slot`, which has room
    /// for getMaxSize() bytes; returns how many it wrote.
    std::size_t write(char* slot, std::int64_t number) const;
    std::string spell(std::int64_t number) const;
};

/// A drawn identifier as a body being recorded writes it.
std::string markIdentifier(std::int64_t number);

/// The text of one inlined body, kept so that the next body of the same text
/// is copied instead of generated: runs of fixed text, and between them holes,
/// each the k-th identifier the body drew. Written from another first
/// identifier, the same body draws the same number of identifiers and writes
/// each hole as the first identifier plus k.
///
/// A body's text is found from a recording: the body generated once more with
/// every identifier it draws marked. The recording knows the
/// holes by their marker byte, not by reading names: nothing else in the text
/// can hold that byte. The generator's own texts and type keywords are
/// printable; literals are digits, signs and points; a name in a comment (of a
/// module or a type, any bytes) is written as a PrintableName, which escapes
/// every byte below 0x20; a name in code is a port name, which the shader's
/// checks admit only as an identifier of ASCII letters, digits and
/// underscores. So every marker is a drawn identifier, however the names
/// around it read ("orv_id_3" stays fixed text, so does an escape "\x01" or
/// an escaped marker byte), and the 19 digits after it are that identifier's
/// number, never the text that follows. Should a marker still not be one that
/// the body drew (a generator whose own text held the byte), the recording is
/// refused rather than misread.
class BodyTemplate {
public:
    /// The template of `recorded`, written with the identifiers marked while
    /// drawing `idCount` identifiers from `firstId` on; null when a marker is
    /// not one of those.
    static optional<BodyTemplate> fromRecording(std::string_view recorded, std::int64_t firstId,
                                                std::int64_t idCount);

    /// The body as if generated with `firstId` the next identifier to draw.
    void write(std::ostream& os, std::int64_t firstId, IdSpelling spelling) const;

    /// How many identifiers the body draws.
    std::int64_t getIdCount() const { return m_idCount; }
    /// Roughly the bytes that the template holds.
    std::size_t getSize() const { return m_text.size() + m_holes.size() * sizeof(Hole); }

private:
    struct Hole {
        std::size_t textEnd;  // where the fixed text before the hole ends
        std::int64_t idIndex; // counted from the body's first identifier
    };

    std::string m_text;
    std::vector<Hole> m_holes;
    std::int64_t m_idCount = 0;
};

} // namespace orv
