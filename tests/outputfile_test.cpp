// The temporary file beside an output: its name within the folder's limit.

#include "filereplacement.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Whether `text` is whole UTF-8 characters (no sequence cut short).
bool isWholeUtf8(const std::string& text)
{
    std::size_t expectedContinuations = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) == 0x80) {
            if (expectedContinuations == 0)
                return false;
            --expectedContinuations;
        } else {
            if (expectedContinuations != 0)
                return false;
            expectedContinuations = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : byte >= 0xc0 ? 1 : 0;
        }
    }
    return expectedContinuations == 0;
}

TEST(FileReplacement, TemporaryNameFitsTheFolderAndCutsNoCharacter)
{
    const orvtest::TempDirectory folder;
    // Two-byte characters after one letter (255 bytes) or two (254 bytes):
    // the copy of the name in the temporary one ends before a character or
    // would end inside one.
    std::string oneLetter = "a";
    std::string twoLetters = "ab";
    for (int count = 0; count < 127; ++count)
        oneLetter += "\xc3\xa9";
    for (int count = 0; count < 126; ++count)
        twoLetters += "\xc3\xa9";
    for (const std::string& target : {oneLetter, twoLetters, std::string(247, 'n'), std::string("short")}) {
        SCOPED_TRACE(target.size());
        orv::FileReplacement replacement(folder.path() + "/" + target);
        ASSERT_TRUE(replacement.isOpen()) << replacement.getError();
        const std::string temporaryName = replacement.getTemporaryPath().substr(folder.path().size() + 1);
        EXPECT_LE(temporaryName.size(), 255u);
        EXPECT_TRUE(isWholeUtf8(temporaryName)) << temporaryName;
        EXPECT_EQ(temporaryName.front(), '.');
        // A dot, as much of the name as fits, a dot and six characters.
        EXPECT_EQ(temporaryName.size(), std::min<std::size_t>(target.size(), 247 - (target == twoLetters)) + 8);
        EXPECT_EQ(target.rfind(temporaryName.substr(1, temporaryName.size() - 8), 0), 0u);
        std::string error;
        EXPECT_TRUE(replacement.commit(error)) << error;
        EXPECT_EQ(orvtest::readText(folder.path() + "/" + target), "");
    }
}

} // namespace
