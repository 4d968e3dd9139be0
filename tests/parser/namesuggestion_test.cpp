/*
 * Pins down which of the offered names is suggested for a misspelt one, and the exact text of that
 * hint. The cases go through one helper that offers the candidates in list order; the line-end
 * test passes ready-made hints to withHint instead.
 */
#include "parser/namesuggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// A new suggestion for each call, so no candidate carries over; the order offered decides ties, as
// with mix and max, both one edit from mux.
std::string hintFor(const std::string& written, const std::vector<std::string>& candidates)
{
    NameSuggestion suggestion(written);
    for (const std::string& candidate : candidates)
        suggestion.offer(candidate);
    return suggestion.getHint();
}

TEST(NameSuggestion, OffersTheClosestNameWithinAThirdOfTheLength)
{
    struct Case {
        std::string written;
        std::vector<std::string> candidates;
        std::string meant; // empty: no hint
    };
    const std::vector<Case> cases = {
        {"fbm", {"add1", "fbm2", "noise2"}, "fbm2"},
        // One edit is allowed whatever the length, a third of it beyond.
        {"ab", {"abc"}, "abc"},
        {"ab", {"abcd"}, ""},
        {"ridgedmultifractl", {"ridgedmultifractal", "hybridmultifractal"}, "ridgedmultifractal"},
        {"rigdedmultifractal", {"ridgedmultifractal"}, "ridgedmultifractal"},
        {"octaves", {"lacunarity", "gain"}, ""},
        // The closest wins, and of equally close names the first offered.
        {"mux", {"mix", "max", "mux2"}, "mix"},
        {"add3", {"add1", "add2"}, "add1"},
        {"lhs", {"lhx", "lhs2", "rhs"}, "lhx"},
        // Case alone differs: the closest there is.
        {"ADD1", {"add2", "add1"}, "add1"},
        // The name itself is no hint.
        {"pos", {"pos"}, ""},
        {"", {"a"}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(hintFor(c.written, c.candidates), c.meant.empty() ? "" : " (did you mean \"" + c.meant + "\"?)");
    }
}

TEST(NameSuggestion, LongNamesAreNotCompared)
{
    const std::string longName(65, 'a');
    // The candidate is one edit away, well within a third of 65, so only the length rules it out.
    EXPECT_EQ(hintFor(longName, {longName + "b"}), "");
    // Both names have 64 characters and differ in the last, so this length is still compared.
    EXPECT_EQ(hintFor(longName.substr(1), {longName.substr(2) + "b"}), " (did you mean \"" + longName.substr(2) + "b\"?)");
}

TEST(NameSuggestion, HintGoesBeforeTheLineEnd)
{
    EXPECT_EQ(withHint("No module named \"a\" in graph\n", " (did you mean \"b\"?)"),
              "No module named \"a\" in graph (did you mean \"b\"?)\n");
    // Without a line end the hint is simply appended.
    EXPECT_EQ(withHint("Runs on", ": more"), "Runs on: more");
    EXPECT_EQ(withHint("Unchanged\n", ""), "Unchanged\n");
}

TEST(NameSuggestion, QuotesTheNameAsMessagesDo)
{
    // The control byte must appear as the four characters \x02, not raw.
    EXPECT_EQ(hintFor("a\x01", {"a\x02"}), " (did you mean \"a\\x02\"?)");
}

} // namespace
} // namespace orv
