#pragma once

#include <ostream>
#include <string_view>

namespace orv {

/// A name taken from a document, as messages and comments quote it: each byte
/// below 0x20 and DEL is written as \x and two lowercase hex digits, so that a
/// name cannot end a comment line or drive the terminal that shows a message.
/// Every other byte is written unchanged.
struct PrintableName {
    std::string_view name;
};

/// Whether the byte is written as an escape.
inline bool needsEscape(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

/// Whether the printable name is the name itself.
inline bool isPrintableAsIs(std::string_view name)
{
    for (const char c : name) {
        if (needsEscape(c))
            return false;
    }
    return true;
}

/// Calls `write` with the pieces of the printable name in order: the runs of
/// bytes written unchanged and each escape.
template <typename Write>
void forEachPrintablePiece(PrintableName printable, Write&& write)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string_view rest = printable.name;
    while (!rest.empty()) {
        std::size_t run = 0;
        while (run < rest.size() && !needsEscape(rest[run]))
            ++run;
        if (run > 0)
            write(rest.substr(0, run));
        if (run == rest.size())
            break;
        const auto byte = static_cast<unsigned char>(rest[run]);
        const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
        write(std::string_view(escape, sizeof escape));
        rest.remove_prefix(run + 1);
    }
}

inline std::ostream& operator<<(std::ostream& os, PrintableName printable)
{
    forEachPrintablePiece(printable,
                          [&os](std::string_view piece) { os.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    return os;
}

} // namespace orv
