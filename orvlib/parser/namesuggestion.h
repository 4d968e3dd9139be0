#pragma once

// Internal to the reader.

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

/// The name, among those offered, that a misspelt name most likely meant:
/// the closest by edit distance (insertions, deletions and substitutions of
/// bytes), when within a third of the name's length (at least 1), or one that
/// differs only in case. Of equally close names the first offered wins.
class NameSuggestion {
public:
    explicit NameSuggestion(std::string_view written);

    void offer(std::string_view candidate);

    /// " (did you mean "NAME"?)", or empty when no name was close.
    std::string getHint() const;

private:
    std::string_view m_written;
    std::size_t m_limit;
    std::string m_best;
    std::size_t m_bestDistance;
    bool m_found = false;
};

/// `text` with `hint` put before its line end (a text without one takes it
/// at its end).
std::string withHint(std::string text, const std::string& hint);

} // namespace orv
