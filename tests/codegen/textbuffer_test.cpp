#include "codegen/textbuffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orv;

// Keeps every part it is handed.
class PartsSink : public TextSink {
public:
    bool write(std::string_view text) override
    {
        parts.emplace_back(text);
        return true;
    }

    std::string joined() const
    {
        std::string text;
        for (const std::string& part : parts)
            text += part;
        return text;
    }

    std::vector<std::string> parts;
};

// Pieces of every size the appends treat apart (empty, up to 3, 4 to 7, 8 to
// 16, longer), in a pattern that shows a byte out of place.
std::vector<std::string> pieces(std::size_t longest)
{
    std::vector<std::string> result;
    char next = 'a';
    for (std::size_t size = 0; size <= longest; ++size) {
        std::string piece;
        for (std::size_t index = 0; index < size; ++index) {
            piece += next;
            next = next == 'z' ? 'a' : static_cast<char>(next + 1);
        }
        result.push_back(piece);
    }
    return result;
}

TEST(TextBuffer, PiecesAcrossPartsArriveWholeAndInOrder)
{
    // Parts smaller than, near and larger than the pieces: pieces fill a part
    // exactly, straddle its end or are passed on alone.
    for (const std::size_t partSize : {std::size_t(1), std::size_t(5), std::size_t(16), std::size_t(17),
                                       std::size_t(64), std::size_t(4096)}) {
        PartsSink sink;
        TextBuffer buffer(sink, partSize);
        std::string expected;
        for (int round = 0; round < 3; ++round) {
            for (const std::string& piece : pieces(40)) {
                buffer.append(piece);
                buffer.append('|');
                expected += piece + '|';
            }
        }
        std::ostream os(&buffer);
        EXPECT_EQ(static_cast<std::size_t>(os.tellp()), expected.size()) << "parts of " << partSize;
        ASSERT_TRUE(buffer.finish());
        EXPECT_EQ(sink.joined(), expected) << "parts of " << partSize;
    }
}

TEST(TextBuffer, TextGrowsPastItsReserveAndThroughTheStream)
{
    for (const std::size_t reserve : {std::size_t(0), std::size_t(10), std::size_t(1) << 20}) {
        TextBuffer buffer(reserve);
        std::ostream os(&buffer);
        std::string expected;
        // Well past one stretch of the string, through both ways in.
        for (int round = 0; round < 400; ++round) {
            for (const std::string& piece : pieces(24)) {
                buffer.append(piece);
                os << piece.size();
                expected += piece + std::to_string(piece.size());
            }
        }
        EXPECT_EQ(static_cast<std::size_t>(os.tellp()), expected.size()) << "reserve " << reserve;
        EXPECT_EQ(buffer.take(), expected) << "reserve " << reserve;
    }
}

} // namespace
