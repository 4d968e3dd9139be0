/*
 * Picks, from the names offered to it, the one closest to a name that was not found, and words it
 * as a hint for an error message. Construct it with the written name, offer the candidates one by
 * one, then ask for the hint, which is empty if none came close.
 */
#include "parser/namesuggestion.h"

#include "diagnostics.h"
#include "printablename.h"

#include <algorithm>
#include <vector>

namespace orv {

namespace {

// Names longer than this are no slips of the hand, and the distance of two
// long names would cost their lengths' product.
constexpr std::size_t kLongestCompared = 64;

// Folds ASCII letters only, whatever the locale; other bytes stay as they are.
char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerCase(x) == lowerCase(y);
           });
}

/// The edit distance of `a` and `b`, by rows of the usual table.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // One row suffices, as a cell needs only its left, upper and diagonal neighbours; `diagonal`
    // saves the value about to be overwritten. For "cat" and "cut" the row goes 0 1 2 3, 1 0 1 2,
    // 2 1 1 2, 3 2 2 1: distance 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t column = 0; column <= b.size(); ++column)
        row[column] = column;
    for (std::size_t line = 1; line <= a.size(); ++line) {
        std::size_t diagonal = row[0];
        row[0] = line;
        for (std::size_t column = 1; column <= b.size(); ++column) {
            const std::size_t above = row[column];
            const std::size_t substitution = diagonal + (a[line - 1] == b[column - 1] ? 0 : 1);
            row[column] = std::min({above + 1, row[column - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::size_t lengthDifference(std::string_view a, std::string_view b)
{
    return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

} // namespace

// A third of the length may differ, but at least one edit: 4 letters allow 1, 9 allow 3. The best
// distance starts one above the limit, so a candidate beyond it can never win.
NameSuggestion::NameSuggestion(std::string_view written)
    : m_written(written), m_limit(std::max<std::size_t>(1, written.size() / 3)), m_bestDistance(m_limit + 1)
{
}

void NameSuggestion::offer(std::string_view candidate)
{
    // An identical name is skipped, since suggesting what was written helps nobody.
    if (candidate == m_written || m_written.size() > kLongestCompared || candidate.size() > kLongestCompared)
        return;
    // A difference of case alone counts as the closest there is.
    const std::size_t distance = equalIgnoringCase(candidate, m_written) ? 0
                                 : lengthDifference(candidate, m_written) > m_limit
                                     ? m_limit + 1
                                     : editDistance(m_written, candidate);
    // Strictly less, so among equally close names the first offered stays.
    if (distance < m_bestDistance) {
        m_bestDistance = distance;
        m_best.assign(candidate);
        m_found = true;
    }
}

std::string NameSuggestion::getHint() const
{
    if (!m_found)
        return std::string();
    return composeText(" (did you mean \"", PrintableName{m_best}, "\"?)");
}

std::string withHint(std::string text, const std::string& hint)
{
    if (hint.empty())
        return text;
    // The hint goes before a final line end: "Bad name\n" with ": use x" becomes "Bad name: use
    // x\n".
    const bool lineEnd = !text.empty() && text.back() == '\n';
    if (lineEnd)
        text.pop_back();
    return text + hint + (lineEnd ? "\n" : "");
}

} // namespace orv
