#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// What one run of the `orv` executable wrote and returned.
struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

/// `text` quoted for the shell, as one word.
std::string shellQuoted(const std::string& text);

/// The path of the built `orv`.
std::string orvBinary();

/// Runs the built `orv` with `arguments` and no standard input, in
/// `workingDirectory` when one is given.
RunResult runOrv(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

/// runOrv for a command that renders on the GPU. Under the sanitizers its
/// leaks are not checked at exit: LeakSanitizer 14 dies there ("Tracer caught
/// signal 11") on the dynamic thread-local storage Mesa's drivers leave,
/// whatever orv allocated; the render path's own leaks are checked in the
/// renderer's tests, in process.
RunResult runOrvRendering(const std::vector<std::string>& arguments);

/// One document given to `orv`: the path it was given as its argument and what it did.
struct DocumentRun {
    std::string path;
    RunResult result;
};

/// Runs the built `orv` once per document, several at a time, from one process
/// call: each document is written to a file of its own in a fresh directory,
/// where `orv` runs with the file's name as its argument. A run that takes
/// longer than a minute is stopped (status 124); one ended by a signal has
/// 128 plus the signal's number. `options` come before the file's name.
std::vector<DocumentRun> runOrvOnDocuments(const std::vector<std::string>& documents,
                                           const std::vector<std::string>& options = {});

/// Runs the shell command `command` once per argument in `directory`, several
/// at a time, from one process call; the argument is the command's "$1". A
/// run that takes longer than a minute is stopped (status 124); one ended by
/// a signal has 128 plus the signal's number.
std::vector<RunResult> runForEach(const std::string& command, const std::vector<std::string>& arguments,
                                  const std::string& directory);

/// A fresh empty directory in the temporary directory, removed with its
/// content when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// Runs a shell command with no standard input and collects what it wrote.
RunResult runShell(const std::string& command);

/// The whole content of a file; empty when it cannot be read.
std::string readText(const std::string& path);

/// Writes `content` to a fresh file in the temporary directory and returns its path.
std::string writeTempFile(const std::string& content, const std::string& suffix = ".orv.json");

} // namespace orvtest
