#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

/// The texts `Pieces` one after another, joined when the program is compiled:
/// a noise library's function written from pieces that others share is
/// stored as one text like every other, `JoinedText<...>::value`.
template <const std::string_view&... Pieces>
class JoinedText {
    static constexpr std::size_t kSize = (Pieces.size() + ... + 0);

    struct Characters {
        char data[kSize + 1];
    };

    static constexpr Characters join()
    {
        Characters characters{};
        std::size_t at = 0;
        for (const std::string_view piece : {Pieces...}) {
            for (const char c : piece)
                characters.data[at++] = c;
        }
        return characters;
    }

    static constexpr Characters kCharacters = join();

public:
    static constexpr std::string_view value{kCharacters.data, kSize};
};

/// Appends `text` to `out` with `prefix` in place of each `hole`: how a noise
/// library marks the place of the prefix in front of its names.
inline void appendWithHolesFilled(std::string_view text, char hole, std::string_view prefix, std::string& out)
{
    for (std::size_t at = text.find(hole); at != std::string_view::npos; at = text.find(hole)) {
        out.append(text.data(), at).append(prefix);
        text.remove_prefix(at + 1);
    }
    out.append(text);
}

} // namespace orv
