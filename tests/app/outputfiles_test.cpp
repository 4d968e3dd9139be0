// What `-o` and `--render` do with what is at their path: a regular file is
// replaced in one step, a link writes the file it names, a FIFO or a device is
// written in place, a folder and the document itself are refused. Every case
// runs in a fresh folder of the test's own, for both options.

#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvtest::RunResult;

// With a render extension, so that --render naming the document is refused for
// being the document, not for its extension.
constexpr const char* kDocument = "terrain.f32";
// The runs' umask, so that a new file's permissions show that it applied.
constexpr mode_t kUmask = 027;

/// One of the two options that write a file.
struct OutputOption {
    // Tests tell the two options apart by comparing this pointer with kShader.name, not by
    // comparing text. That works because outputOptions() hands out copies of the constants, and a
    // copy keeps the same pointer.
    const char* name;
    const char* extension;
    // Builds the command line for an output name. The document has to stay the last argument: a
    // test below overwrites back() with "-" to read it from standard input.
    std::vector<std::string> (*arguments)(const std::string& output);
};

std::vector<std::string> shaderArguments(const std::string& output)
{
    return {"-o", output, kDocument};
}

// The heightmap alone: where its record goes beside it is tested on its own
// (RecordFiles).
std::vector<std::string> renderArguments(const std::string& output)
{
    return {"--render", output, "--device", "cpu", "--size", "8", "--no-metadata", kDocument};
}

const OutputOption kShader = {"-o", ".glsl", shaderArguments};
const OutputOption kRender = {"--render", ".f32", renderArguments};

// Without ORV_TEST_RENDER only -o is exercised, and the tests that need --render are compiled out
// under the same macro.
std::vector<OutputOption> outputOptions()
{
#ifdef ORV_TEST_RENDER
    return {kShader, kRender};
#else
    return {kShader};
#endif
}

void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement. An
    // existing file is truncated, not appended to.
    std::ofstream(path, std::ios::binary) << content;
    // chmod sets the mode exactly, whatever the umask of the test process, so tests can compare
    // all the permission bits later.
    chmod(path.c_str(), mode);
}

struct stat statusOf(const std::string& path)
{
    // lstat reports a link itself and not its target, which the S_ISLNK checks rely on. If the
    // call fails, the zeroed status is returned with the failure recorded, so no file type test on
    // it succeeds.
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

bool isRunAsRoot()
{
    return geteuid() == 0;
}

/// A fresh folder with the document in it, where orv runs.
class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The JSON document is stored under a .f32 name. The example itself is only read, so a run
        // that overwrites its document damages just this copy.
        fs::copy_file(ORV_EXAMPLES "/terrain.orv.json", in(kDocument));
        // Kept in memory as the reference for expectDocumentUnchanged().
        m_document = orvtest::readText(in(kDocument));
    }

    // Always prefixes the folder, so `name` has to be relative to it; subfolder names such as
    // sub/real work too.
    std::string in(const std::string& name) const { return m_folder.path() + "/" + name; }

    /// Runs orv in the folder; `redirections` are for its shell.
    RunResult run(const std::vector<std::string>& arguments, const std::string& redirections = "") const
    {
        // The mask is spelled as two octal digits: 027 is 23 in decimal, 23 / 8 gives 2 and 23 % 8
        // gives 7, so the shell sees "umask 027". A mask above 077 would not fit this form. It is
        // set in the shell, which leaves the test process's own umask alone, and the && chain
        // keeps orv from running if cd fails.
        std::string command = "cd " + orvtest::shellQuoted(m_folder.path()) + " && umask 0" +
                              std::to_string(kUmask / 8) + std::to_string(kUmask % 8) + " && " +
                              orvtest::shellQuoted(orvtest::orvBinary());
        // Each argument is quoted, so spaces and special characters reach orv unchanged.
        for (const std::string& argument : arguments)
            command += " " + orvtest::shellQuoted(argument);
        // The redirections are appended unquoted, because the shell has to interpret them; they
        // may even continue the pipeline, as in "3>&1 | cat >piped".
        return orvtest::runShell(command + " " + redirections);
    }

    /// What the option writes into a new regular file.
    std::string expectedContent(const OutputOption& option) const
    {
        // The reference is produced by the program itself, so the comparisons show that the kind
        // of output path does not alter the bytes, not that the bytes are right. It needs two runs
        // with the same arguments to write the same content.
        const std::string reference = std::string("reference") + option.extension;
        const RunResult result = run(option.arguments(reference));
        EXPECT_EQ(result.status, 0) << result.err;
        std::string content = orvtest::readText(in(reference));
        // Removed at once, so that it does not appear in the later listFolder() checks.
        fs::remove(in(reference));
        // An empty reference would match a file or FIFO that received nothing.
        EXPECT_FALSE(content.empty());
        return content;
    }

    /// The names in the folder (and its subfolders) besides the document:
    /// a temporary file left behind shows here.
    std::vector<std::string> listFolder() const
    {
        std::vector<std::string> names;
        // The iterator does not descend through symbolic links to folders by default. A link
        // "folder" to "sub" is therefore listed as one name, and the files in sub appear only
        // under sub/.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_folder.path())) {
            const std::string name = entry.path().lexically_relative(m_folder.path()).string();
            if (name != kDocument)
                names.push_back(name);
        }
        // Directory order is unspecified. Sorting makes the result comparable, so the lists that
        // tests expect must be in sorted order as well.
        std::sort(names.begin(), names.end());
        return names;
    }

    void expectDocumentUnchanged() const { EXPECT_EQ(orvtest::readText(in(kDocument)), m_document); }

    // GoogleTest builds a new fixture object for each test, so tests do not share this folder. The
    // options and cases inside one test do, which is why each of them cleans up after itself.
    orvtest::TempDirectory m_folder;
    std::string m_document;
};

TEST_F(OutputFilesTest, RegularFilesAreReplacedWithTheirModeKept)
{
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        const std::string expected = expectedContent(option);
        const std::string fresh = std::string("new") + option.extension;
        RunResult result = run(option.arguments(fresh));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(orvtest::readText(in(fresh)), expected);
        // A new file gets the usual 0666 less the umask: 0666 & ~027 is 0640.
        EXPECT_EQ(statusOf(in(fresh)).st_mode & 07777, 0666 & ~kUmask);

        const std::string existing = std::string("existing") + option.extension;
        // Mode 0604 differs from the 0640 of a new file, and umask 027 would cut it to 0600. A
        // replacement that merely took default permissions, or had the umask applied to the old
        // ones, would fail the check below.
        writeFile(in(existing), "old", 0604);
        result = run(option.arguments(existing));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(orvtest::readText(in(existing)), expected);
        EXPECT_EQ(statusOf(in(existing)).st_mode & 07777, 0604u);
        // In sorted order, "existing" before "new". Any further name would be a temporary file
        // that was not renamed or removed.
        EXPECT_EQ(listFolder(), (std::vector<std::string>{existing, fresh}));
        fs::remove(in(existing));
        fs::remove(in(fresh));
    }
}

TEST_F(OutputFilesTest, NamesUpToTheLimitFitTheirTemporaryFile)
{
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        const std::string expected = expectedContent(option);
        const std::string extension = option.extension;
        // 255 bytes is the usual limit for one file name on Linux. Near it, a temporary name made
        // by adding even a few characters to the output's name could not be created.
        for (std::size_t length = 251; length <= 255; ++length) {
            SCOPED_TRACE(length);
            // The length counts the extension: at 255, ".glsl" leaves room for 250 letters and
            // ".f32" for 251.
            const std::string name = std::string(length - extension.size(), 'n') + extension;
            writeFile(in(name), "old");
            const RunResult result = run(option.arguments(name));
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(orvtest::readText(in(name)), expected);
            EXPECT_EQ(listFolder(), std::vector<std::string>{name});
            fs::remove(in(name));
        }
    }
}

TEST_F(OutputFilesTest, LinksWriteTheFileTheyNameAndStay)
{
    struct Case {
        // Names in a case carry no extension; the loop adds the option's own, so one table serves
        // both options. Link targets are relative to the folder holding the link, as the system
        // resolves them.
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link name, its target
        bool targetExists;
        std::string output;
        // The file that must hold the content in the end, relative to the test's folder.
        std::string written;
    };
    // In "chain", first leads to second, second to sub/third, and that one to ../real, which seen
    // from sub is real in the test's folder. In "dangling" the target does not exist yet, and the
    // run has to create it inside sub.
    const Case cases[] = {
        {"link", {{"link", "real"}}, true, "link", "real"},
        {"chain", {{"first", "second"}, {"second", "sub/third"}, {"sub/third", "../real"}}, true, "first", "real"},
        {"dangling", {{"link", "sub/new"}}, false, "link", "sub/new"},
        {"absolute", {{"link", "/ABS/sub/real"}}, true, "link", "sub/real"},
        {"link in a linked folder", {{"folder", "sub"}, {"sub/link", "real"}}, true, "folder/link", "sub/real"},
    };
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        const std::string expected = expectedContent(option);
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            // Made anew for each case, since the cleanup at the end of the loop removes it.
            fs::create_directory(in("sub"));
            const std::string written = in(test.written + option.extension);
            if (test.targetExists)
                writeFile(written, "old", 0640);
            std::vector<std::string> linkNames;
            for (const auto& [link, target] : test.links) {
                std::string to = target;
                // "/ABS/" stands for the test's folder: "/ABS/sub/real" loses its first five
                // characters and becomes the full path of sub/real.
                if (to.rfind("/ABS/", 0) == 0)
                    to = in(to.substr(5));
                // A folder's link names the folder; a file's, the file with its extension.
                const bool folderLink = fs::is_directory(in(target));
                // The check looks the target up from the test's folder, not from the link's. That
                // is enough here, because the one folder target, sub, belongs to a link that lies
                // directly in that folder.
                const std::string linkName = link + (folderLink ? "" : option.extension);
                // create_symlink stores the target as text without resolving it, so links may be
                // made before their targets, and a dangling one is possible.
                fs::create_symlink(folderLink ? to : to + option.extension, in(linkName));
                linkNames.push_back(linkName);
            }
            const std::string output = test.output + option.extension;
            const RunResult result = run(option.arguments(output));
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(orvtest::readText(written), expected);
            for (const std::string& link : linkNames)
                EXPECT_TRUE(S_ISLNK(statusOf(in(link)).st_mode)) << link;
            // A dangling link has no earlier file whose mode could be kept.
            if (test.targetExists) {
                EXPECT_EQ(statusOf(written).st_mode & 07777, 0640u);
            }
            // No temporary file left in any folder.
            std::vector<std::string> expectedNames = linkNames;
            expectedNames.push_back("sub");
            expectedNames.push_back(fs::path(written).lexically_relative(m_folder.path()).string());
            std::sort(expectedNames.begin(), expectedNames.end());
            // unique drops only neighbouring duplicates, so the sort has to come first;
            // listFolder() is sorted too.
            expectedNames.erase(std::unique(expectedNames.begin(), expectedNames.end()), expectedNames.end());
            EXPECT_EQ(listFolder(), expectedNames);
            // The list is taken once, before anything is removed. Removing sub takes its contents
            // along, and remove_all accepts the names under it that are then gone. On a link it
            // removes the link, not what the link names.
            for (const std::string& name : listFolder())
                fs::remove_all(in(name));
        }
    }
}

/// Reads a FIFO on a thread of its own, from before its writer opens it.
/// Opened here, so that a FIFO that the run replaced is still the one read.
class FifoReader {
public:
    // With O_NONBLOCK the open returns although no writer exists yet; a blocking one would wait
    // here for a run that has not started. Once it is open, the run can open the FIFO for writing
    // without waiting.
    explicit FifoReader(const std::string& path)
        : m_descriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK)),
          m_thread([this] { readUntilTheWriterCloses(); })
    {
    }

    /// What came through, once the writer has gone: if it never came, nothing.
    std::string finish()
    {
        // Call this once, before the reader is destroyed: destroying a std::thread that is still
        // joinable ends the process.
        m_stopping = true;
        m_thread.join();
        // Picks up what arrived after the thread's last read. It is done after the join, so
        // m_content is never used by two threads at once.
        drain();
        close(m_descriptor);
        return m_content;
    }

private:
    // Linux reports no hang-up on a FIFO before its first writer has come.
    void readUntilTheWriterCloses()
    {
        // The 20 ms timeout of poll bounds how long finish() waits if no writer ever opens the
        // FIFO.
        while (!m_stopping) {
            pollfd ready = {m_descriptor, POLLIN, 0};
            // poll also wakes for a hang-up, which is reported without being asked for. The next
            // read then returns 0, drain() returns false and the thread ends.
            if (poll(&ready, 1, 20) > 0 && !drain())
                return;
        }
    }

    /// Reads what is there; false at the end of the file.
    bool drain()
    {
        char buffer[65536];
        // Reads until there is nothing more for now. Zero means that no writer is left and gives
        // false; a negative result, such as EAGAIN while the writer is still open, gives true, and
        // the caller polls again.
        for (;;) {
            const ssize_t length = read(m_descriptor, buffer, sizeof buffer);
            if (length > 0)
                m_content.append(buffer, static_cast<std::size_t>(length));
            else
                return length < 0;
        }
    }

    int m_descriptor;
    std::string m_content;
    // Set by the test's thread while the reading thread checks it, hence atomic.
    std::atomic<bool> m_stopping{false};
    // Declared last: members are initialised in this order, so the descriptor, the content and the
    // flag exist before the thread starts using them.
    std::thread m_thread;
};

TEST_F(OutputFilesTest, FifosAreWrittenInPlace)
{
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        const std::string expected = expectedContent(option);
        const std::string fifo = std::string("fifo") + option.extension;
        ASSERT_EQ(mkfifo(in(fifo).c_str(), 0600), 0);
        // Through a link too: the link names the FIFO.
        const std::string link = std::string("link") + option.extension;
        fs::create_symlink(fifo, in(link));
        for (const std::string& output : {fifo, link}) {
            // The reader must be there before the run, because opening a FIFO for writing blocks
            // until somebody reads it. Each output gets its own reader, as finish() closes the
            // descriptor.
            FifoReader reader(in(fifo));
            const RunResult result = run(option.arguments(output));
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(reader.finish(), expected) << output;
            EXPECT_TRUE(S_ISFIFO(statusOf(in(fifo)).st_mode));
        }
        EXPECT_EQ(listFolder(), (std::vector<std::string>{fifo, link}));
        fs::remove(in(fifo));
        fs::remove(in(link));
    }
}

TEST_F(OutputFilesTest, DescriptorsAreWrittenAsTheyAreOpen)
{
    // Descriptor 3 of the run, opened by its shell on a file of this folder:
    // for appending, or as a pipe.
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        const std::string expected = expectedContent(option);
        const std::string link = std::string("fd3") + option.extension;
        fs::create_symlink("/dev/fd/3", in(link));
        std::vector<std::string> outputs = {link};
        if (option.name == kShader.name)
            outputs.push_back("/proc/self/fd/3");
        for (const std::string& output : outputs) {
            SCOPED_TRACE(output);
            writeFile(in("log"), "first\n");
            RunResult result = run(option.arguments(output), "3>>log");
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(orvtest::readText(in("log")), "first\n" + expected);
            result = run(option.arguments(output), "3>&1 | cat >piped");
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(orvtest::readText(in("piped")), expected);
            EXPECT_TRUE(S_ISLNK(statusOf(in(link)).st_mode));
        }
        EXPECT_EQ(listFolder(), (std::vector<std::string>{link, "log", "piped"}));
        for (const std::string& name : listFolder())
            fs::remove(in(name));
    }
}

#ifdef ORV_TEST_RENDER
TEST_F(OutputFilesTest, EveryRenderFormatPassesThroughAFifo)
{
    // OpenEXR writes its chunk table last, at its place after the header, and
    // TIFF its directory's offset into its header: a FIFO cannot seek there.
    for (const char* extension : {".exr", ".png", ".r16", ".tif"}) {
        SCOPED_TRACE(extension);
        const OutputOption option = {"--render", extension, renderArguments};
        const std::string expected = expectedContent(option);
        const std::string fifo = std::string("fifo") + extension;
        ASSERT_EQ(mkfifo(in(fifo).c_str(), 0600), 0);
        FifoReader reader(in(fifo));
        const RunResult result = run(option.arguments(fifo));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(reader.finish(), expected);
        EXPECT_TRUE(S_ISFIFO(statusOf(in(fifo)).st_mode));
        fs::remove(in(fifo));
    }
}
#endif

TEST_F(OutputFilesTest, DevicesAreWrittenInPlace)
{
    if (!isRunAsRoot())
        GTEST_SKIP() << "making a device node needs root";
    struct Device {
        const char* name;
        // Minor number under major 1, the memory devices of Linux: 3 is null and 7 is full.
        unsigned minor;
        // The exit status expected from orv. The null device accepts everything; the full device
        // can be opened but fails each write with ENOSPC, so that case also shows that write
        // errors are reported.
        int status;
        const char* reason;
    };
    // The same devices as /dev/null and /dev/full, made here: writing to them is harmless.
    const Device devices[] = {{"null", 3, 0, ""}, {"full", 7, 1, "No space left on device"}};
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        for (const Device& device : devices) {
            SCOPED_TRACE(device.name);
            const std::string name = device.name + std::string(option.extension);
            ASSERT_EQ(mknod(in(name).c_str(), S_IFCHR | 0600, makedev(1, device.minor)), 0) << std::strerror(errno);
            const RunResult result = run(option.arguments(name));
            EXPECT_EQ(result.status, device.status) << result.err;
            if (device.status != 0) {
                const std::string prefix = option.name == kShader.name ? "Error: Couldn't write the shader to "
                                                                       : "Error: Couldn't write ";
                EXPECT_NE(result.err.find(prefix + name + ": " + device.reason + "\n"), std::string::npos)
                    << result.err;
            }
            const struct stat status = statusOf(in(name));
            EXPECT_TRUE(S_ISCHR(status.st_mode));
            // Comparing the device number as well as the type shows that the node is still the one
            // made above.
            EXPECT_EQ(status.st_rdev, makedev(1, device.minor));
            EXPECT_EQ(listFolder(), std::vector<std::string>{name});
            fs::remove(in(name));
        }
    }
}

/// Makes a Unix socket at `path`, as a server would.
void makeSocket(const std::string& path)
{
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    // Zeroed, so that sun_path ends in a null: copy() adds none, and the check below leaves at
    // least one byte free.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array, so a test folder with a very long path fails here. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    // The socket's file stays after the close; it goes only when it is removed by name.
    close(server);
}

TEST_F(OutputFilesTest, FoldersSocketsAndTheDocumentAreRefusedBeforeAnythingIsWritten)
{
    fs::create_directory(in("folder.f32"));
    // Needed by the case "./sub/../terrain.f32", whose path resolves only if sub exists.
    fs::create_directory(in("sub"));
    makeSocket(in("socket.f32"));
    fs::create_hard_link(in(kDocument), in("hard.f32"));
    fs::create_symlink(kDocument, in("soft.f32"));
    const std::vector<std::string> before = listFolder();
    struct Case {
        const char* output;
        std::string reason;
    };
    // The last four outputs reach the document by its own name, through a detour, as a hard link
    // and as a symbolic link. A hard link has nothing in its name to give it away, so comparing
    // paths alone would miss it. Messages repeat the output as it was typed.
    const Case cases[] = {
        {"folder.f32", "Is a directory"},
        {"socket.f32", "No such device or address"},
        {"missing/a.f32", "No such file or directory"},
        {kDocument, std::string("it is the document ") + kDocument},
        {"./sub/../terrain.f32", std::string("it is the document ") + kDocument},
        {"hard.f32", std::string("it is the document ") + kDocument},
        {"soft.f32", std::string("it is the document ") + kDocument},
    };
    for (const OutputOption& option : outputOptions()) {
        SCOPED_TRACE(option.name);
        for (const Case& test : cases) {
            SCOPED_TRACE(test.output);
            const RunResult result = run(option.arguments(test.output));
            EXPECT_EQ(result.status, 1);
            const std::string prefix = option.name == kShader.name ? "Error: Couldn't write the shader to "
                                                                   : "Error: Couldn't write ";
            EXPECT_NE(result.err.find(prefix + test.output + ": " + test.reason + "\n"), std::string::npos)
                << result.err;
            // Found before the heights are computed.
            EXPECT_EQ(result.err.find("Heights:"), std::string::npos) << result.err;
            expectDocumentUnchanged();
            EXPECT_EQ(listFolder(), before);
            EXPECT_TRUE(S_ISSOCK(statusOf(in("socket.f32")).st_mode));
        }
        // The document on standard input, redirected from the file.
        std::vector<std::string> arguments = option.arguments("hard.f32");
        arguments.back() = "-";
        // The shell opens terrain.f32 while the output is hard.f32, so orv gets no document name
        // to compare: the match has to come from the open file itself.
        const RunResult result = run(arguments, std::string("<") + kDocument);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(": it is the document read from standard input\n"), std::string::npos)
            << result.err;
        expectDocumentUnchanged();
    }
}

#ifdef ORV_TEST_RENDER
TEST_F(OutputFilesTest, OptionsNamingOneFileAreRefused)
{
    writeFile(in("kept.f32"), "old");
    fs::create_symlink("kept.f32", in("link.f32"));
    const std::vector<std::string> before = listFolder();
    // The same name twice, a link against its target spelled with "./", and a file that does not
    // exist yet, reached once directly and once through sub/.. .
    for (const auto& [shader, heights] : std::vector<std::pair<std::string, std::string>>{
             {"kept.f32", "kept.f32"}, {"link.f32", "./kept.f32"}, {"new.f32", "sub/../new.f32"}}) {
        SCOPED_TRACE(shader + " " + heights);
        // Made after `before` was taken and removed again before the comparison, so it never
        // counts as a change.
        fs::create_directory(in("sub"));
        const RunResult result = run({"-o", shader, "--render", heights, "--device", "cpu", kDocument});
        EXPECT_EQ(result.status, 1);
        // The whole error output is compared. The message uses the spelling given to -o, for
        // example link.f32 and not ./kept.f32.
        EXPECT_EQ(result.err, "Error: -o and --render name the same file: " + shader + "\n");
        fs::remove(in("sub"));
        EXPECT_EQ(orvtest::readText(in("kept.f32")), "old");
        EXPECT_EQ(listFolder(), before);
    }
}
#endif

} // namespace
