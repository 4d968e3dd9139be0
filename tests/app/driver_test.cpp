/*
 * Checks the orv program from outside, by its exact standard output, standard error and exit
 * status, and readFile directly as a function. Most runs go through runOrv; those that need a
 * redirected or closed stream are shell command lines with each path quoted. Documents and error
 * logs live in temporary files that the tests remove at their end. The expected texts differ with
 * --target: without it a progress line comes first on standard output, with it that stream stays
 * empty on failure.
 */
#include "driver.h"
#include "support/documentcases.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

using orvtest::runOrv;

const char* const kUsage = "Example usage:\n\torv terrain.orv.json\n"
                           "\nThis will generate a GLSL shader for the terrain function in the file \"terrain.orv.json\"\n";

TEST(Driver, WrongArgumentCountPrintsUsageAndSucceeds)
{
    // One argument too few and one too many. Both print the usage on standard output and count as
    // success.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"a.orv.json", "b.orv.json"}}) {
        const orvtest::RunResult result = runOrv(arguments);
        EXPECT_EQ(result.out, kUsage);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Driver, UnreadablePathIsReportedWithStatusOne)
{
    const std::string directory = std::filesystem::temp_directory_path().string();
    // A missing file and a directory fail in different ways, yet both must give the same message.
    // The progress line is printed before the file is read, so it appears even here.
    for (const std::string& path : {std::string("/nonexistent/terrain.orv.json"), directory}) {
        const orvtest::RunResult result = runOrv({path});
        EXPECT_EQ(result.out, "Generating code for terrain file: " + path + "\n");
        EXPECT_EQ(result.err, "Error: Couldn't open file: " + path + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

TEST(Driver, FailureToWriteTheShaderIsReported)
{
    const std::string errPath = orvtest::writeTempFile("", ".err");
    // Writes to /dev/full fail as if the disk had no space left. Standard error goes to a file
    // because std::system returns only a status.
    const std::string command = orvtest::shellQuoted(orvtest::orvBinary()) + " " +
                                orvtest::shellQuoted(ORV_EXAMPLES "/terrain.orv.json") + " >/dev/full 2>" +
                                orvtest::shellQuoted(errPath);
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code. WIFEXITED comes first, since WEXITSTATUS
    // means nothing for a process ended by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(orvtest::readText(errPath), "Error: Couldn't write the shader to standard output\n");
    std::remove(errPath.c_str());
}

TEST(Driver, FailureToWriteALongShaderPartWayIsReportedOnce)
{
    // A shader of many parts: the first write already fails, and none after
    // it may pass for success or report again.
    const std::string document = orvtest::writeTempFile(orvtest::chainDocument(3000));
    const std::string errPath = orvtest::writeTempFile("", ".err");
    // The options are pasted into the command line as they are, so each one that isn't empty ends
    // with its own space.
    for (const char* options : {"", "--emit inline ", "--emit functions "}) {
        const std::string command = orvtest::shellQuoted(orvtest::orvBinary()) + " " + options +
                                    orvtest::shellQuoted(document) + " >/dev/full 2>" + orvtest::shellQuoted(errPath);
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << options;
        // The shell empties the error file at each run's redirection, so the text is that run's
        // alone, and a second report would break the equality.
        EXPECT_EQ(orvtest::readText(errPath), "Error: Couldn't write the shader to standard output\n") << options;
    }
    std::remove(errPath.c_str());
    std::remove(document.c_str());
}

TEST(Driver, DashReadsTheDocumentFromStandardInput)
{
    const std::string example = ORV_EXAMPLES "/terrain.orv.json";
    const orvtest::RunResult fromFile = runOrv({example});
    const orvtest::RunResult fromInput =
        orvtest::runShell(orvtest::shellQuoted(orvtest::orvBinary()) + " - < " + orvtest::shellQuoted(example));
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.err, "");
    const std::string progress = "Generating code for terrain file: ";
    // The two outputs differ only in the name on the first line. The substr skips the progress
    // text, the path and its newline, leaving the shader to compare.
    EXPECT_EQ(fromInput.out, progress + "-\n" + fromFile.out.substr(progress.size() + example.size() + 1));
}

// A NUL byte is no end of the text: what follows the document is an error.
TEST(Driver, BytesAfterTheDocumentAreASyntaxError)
{
    const std::string example = orvtest::readText(ORV_EXAMPLES "/terrain.orv.json");
    ASSERT_EQ(example.back(), '\n');
    const auto lines = std::count(example.begin(), example.end(), '\n');
    struct Case {
        std::string tail;
        std::string place; // of the first byte that is not white space
    };
    const std::vector<Case> cases = {
        {std::string("\0garbage", 8), std::to_string(lines + 1) + ":1"},
        {" \n\t{}", std::to_string(lines + 2) + ":2"},
    };
    for (const Case& c : cases) {
        const std::string path = orvtest::writeTempFile(example + c.tail);
        const std::string failure = "Error: Couldn't parse document: " + path + "\n";
        const orvtest::RunResult plain = runOrv({path});
        EXPECT_EQ(plain.status, 1);
        EXPECT_EQ(plain.out, "Generating code for terrain file: " + path + "\n");
        EXPECT_EQ(plain.err, "Couldn't parse json document\n" + failure);
        // The same failure with --target: the parser's message gains the file, line and column,
        // and the progress line is gone.
        const orvtest::RunResult placed = runOrv({"--target", "glsl", path});
        EXPECT_EQ(placed.status, 1);
        EXPECT_EQ(placed.out, "");
        EXPECT_EQ(placed.err, path + ":" + c.place + ": Couldn't parse json document\n" + failure);
        std::remove(path.c_str());
    }
    // White space after it is not.
    const std::string spaced = orvtest::writeTempFile(example + " \n\t\r\n");
    EXPECT_EQ(runOrv({spaced}).status, 0);
    std::remove(spaced.c_str());
}

// A closed standard input is no empty document.
TEST(Driver, ClosedStandardInputIsReportedAsUnreadable)
{
    const std::string quotedOrv = orvtest::shellQuoted(orvtest::orvBinary());
    const std::string unreadable = "Error: Couldn't read standard input: Bad file descriptor\n";
    // The shell's <&- closes descriptor 0 before orv starts, so its read fails with EBADF, whose
    // text ends the message.
    const orvtest::RunResult plain = orvtest::runShell(quotedOrv + " - <&-");
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, "Generating code for terrain file: -\n");
    EXPECT_EQ(plain.err, unreadable);
    const orvtest::RunResult placed = orvtest::runShell(quotedOrv + " --target glsl - <&-");
    EXPECT_EQ(placed.status, 1);
    EXPECT_EQ(placed.out, "");
    EXPECT_EQ(placed.err, unreadable);
    // Here standard input is open, so the failure comes from the parser instead, placed at the
    // first line and column.
    const orvtest::RunResult empty = orvtest::runShell(quotedOrv + " --target glsl -");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "<stdin>:1:1: Couldn't parse json document\nError: Couldn't parse document: -\n");
}

TEST(ReadFile, YieldsWholeContentOrNothing)
{
    const std::string empty = orvtest::writeTempFile("");
    const orv::optional<std::string> emptyContent = orv::readFile(empty);
    // An empty file yields an empty string, which must stay distinct from the empty optional of a
    // failed read.
    ASSERT_TRUE(emptyContent.has_value());
    EXPECT_EQ(*emptyContent, "");

    // 13 bytes in all, eight up to the brace, then the NUL and "tail"; the explicit length keeps
    // what follows the NUL.
    const std::string text("{\"a\":\n1}\0tail", 13);
    const std::string full = orvtest::writeTempFile(text);
    EXPECT_EQ(orv::readFile(full), text);
    // One byte past the limit, and no more: enough to tell a text over it.
    EXPECT_EQ(orv::readFile(full, 5), text.substr(0, 6));
    // A limit equal to the size returns all 13 bytes. A result longer than the limit is the only
    // sign of a text over it.
    EXPECT_EQ(orv::readFile(full, text.size()), text);

    EXPECT_FALSE(orv::readFile("/nonexistent/terrain.orv.json").has_value());
    EXPECT_FALSE(orv::readFile(std::filesystem::temp_directory_path().string()).has_value());
    std::remove(empty.c_str());
    std::remove(full.c_str());
}

} // namespace
