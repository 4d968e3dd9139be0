/*
 * Runs orv and other shell commands from the tests and collects their output and exit status
 * through temporary files. runShell handles a single command, and runOrv builds a quoted command
 * line for it. runForEach runs one command over many arguments in parallel through a generated
 * script and xargs, leaving three result files per argument in the caller's directory;
 * runOrvOnDocuments writes its documents into such a directory first. Commands are plain shell
 * text, so whatever must reach a program unchanged has to pass through shellQuoted.
 */
#include "support/runorv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace orvtest {

namespace {

std::string tempPattern()
{
    // mkstemp and mkdtemp replace the six X's in place and need them at the very end, which is why
    // a suffix is added only later.
    return (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/orvtestXXXXXX");
}

std::string tempPath(const std::string& suffix)
{
    std::string pattern = tempPattern();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    close(fd);
    // Only the unique name is wanted: the caller creates the file under that name with the suffix
    // added.
    unlink(pattern.c_str());
    return pattern + suffix;
}

// Leaves cores to the other tests that ctest runs beside this one.
unsigned runsAtATime()
{
    // hardware_concurrency may return 0 when the count is unknown, which the lower bound turns
    // into 1. Six cores give 3 runs, 32 give 8.
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
}

int statusIn(const std::string& path)
{
    const std::string text = readText(path);
    // A missing status file reads as empty text and gives -1, which no exit status can be. atoi
    // stops at the newline that echo wrote.
    return text.empty() ? -1 : std::atoi(text.c_str());
}

} // namespace

TempDirectory::TempDirectory() : m_path(tempPattern())
{
    if (mkdtemp(m_path.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
}

TempDirectory::~TempDirectory()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Each argument is also the base name of its result files, so the arguments of one call have to
// differ from each other and be usable as file names in the directory.
std::vector<RunResult> runForEach(const std::string& command, const std::vector<std::string>& arguments,
                                  const std::string& directory)
{
    // One small script per run, so that no argument passes through a second
    // level of shell quoting.
    const std::string script = directory + "/run-one.sh";
    // The command goes in unquoted, so it may hold several words and use "$1" itself. A run that
    // exceeds 60 seconds is ended by timeout, which reports status 124.
    std::ofstream(script) << "timeout 60 " << command << " \"$1\" </dev/null >\"$1.out\" 2>\"$1.err\"\n"
                          << "echo $? >\"$1.status\"\n";
    const std::string list = directory + "/arguments";
    {
        // The inner block closes the stream, so the list is completely on disk before xargs reads
        // it.
        std::ofstream names(list, std::ios::binary);
        for (const std::string& argument : arguments) {
            names << argument << '\0';
        }
    }
    // The -0 matches the zero byte after each name, so spaces and quotes survive, and -r starts
    // nothing for an empty list.
    const std::string all = "cd " + shellQuoted(directory) + " && xargs -0 -r -n 1 -P "
        + std::to_string(runsAtATime()) + " sh run-one.sh <arguments";
    const int raw = std::system(all.c_str());
    // The script ends with an echo, so a failing command does not make xargs fail. A nonzero
    // status here means that the runs themselves could not be carried out.
    if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        throw std::runtime_error("could not run: " + all);
    }
    std::vector<RunResult> results;
    // Runs may finish in any order; reading by argument restores the caller's order.
    for (const std::string& argument : arguments) {
        const std::string base = directory + "/" + argument;
        results.push_back({readText(base + ".out"), readText(base + ".err"), statusIn(base + ".status")});
    }
    return results;
}

std::vector<DocumentRun> runOrvOnDocuments(const std::vector<std::string>& documents,
                                           const std::vector<std::string>& options)
{
    const TempDirectory directory;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        names.push_back("document" + std::to_string(i) + ".orv.json");
        std::ofstream(directory.path() + "/" + names.back(), std::ios::binary) << documents[i];
    }
    // runForEach puts the command into its script as it stands, so the binary and options are
    // quoted here.
    std::string command = shellQuoted(ORV_BINARY);
    for (const std::string& option : options) {
        command += " " + shellQuoted(option);
    }
    const std::vector<RunResult> results = runForEach(command, names, directory.path());
    std::vector<DocumentRun> runs;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        runs.push_back({names[i], results[i]});
    }
    return runs;
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot be escaped inside single quotes, so the string is closed, an
            // escaped quote added and the string reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string orvBinary()
{
    return ORV_BINARY;
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, just like an empty file.
    text << file.rdbuf();
    return text.str();
}

// The file stays on disk until the caller removes it.
std::string writeTempFile(const std::string& content, const std::string& suffix)
{
    const std::string path = tempPath(suffix);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

RunResult runOrv(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    std::string command = workingDirectory.empty() ? "" : "cd " + shellQuoted(workingDirectory) + " && ";
    command += shellQuoted(ORV_BINARY);
    for (const std::string& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    return runShell(command);
}

RunResult runOrvRendering(const std::vector<std::string>& arguments)
{
#ifdef ORV_SANITIZED
    // The setting must stand unquoted before the binary to count as an environment assignment, so
    // the command is built here and not by runOrv. It turns off leak detection for this run alone.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 " + shellQuoted(orvBinary());
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    return runShell(command);
#else
    return runOrv(arguments);
#endif
}

RunResult runShell(const std::string& command)
{
    const std::string outPath = tempPath(".out");
    const std::string errPath = tempPath(".err");
    // The parentheses make the redirections cover the whole command, including a leading cd. With
    // /dev/null as input, a program that reads it meets the end at once and does not wait.
    const std::string redirected = "(" + command + ") </dev/null >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);
    const int raw = std::system(redirected.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

} // namespace orvtest
